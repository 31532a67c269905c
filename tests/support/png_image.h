// PNG images for the browser tests: the screenshots headless Chromium
// writes are read into plain RGB pixels (8-bit, truecolour with or without
// alpha, or grey, not interlaced: what Chromium writes), and a region of one
// can be written back as a PNG (docs/report.md's screenshot).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue; row after row

  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// True and the image; false and `error` for a file that is no such PNG.
bool read_png(const std::string& path, RgbImage& image, std::string& error);

// Rows first_row..first_row + rows - 1 of the image as an RGB PNG,
// compressed as far as zlib goes. False when the file cannot be written.
bool write_png_rows(const std::string& path, const RgbImage& image, int first_row, int rows);
