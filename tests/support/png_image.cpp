/*
 * Converts between PNG files and plain RGB pixels, using zlib for the compressed data. Reading
 * walks the chunks, joins the image data, inflates it in one go, undoes the row filters in place
 * and then widens or narrows each pixel to three bytes. Writing goes the other way for a range of
 * rows: filter, compress, wrap in chunks, and put the finished bytes in the file. Both directions
 * share the big-endian number format and the layout of one filter byte before each row.
 */
#include "tests/support/png_image.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/fixtures.h"

namespace {

// There is no terminating zero, so each use gives the length 8 itself.
constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Needs four readable bytes. Each is widened before its shift, because a byte of 0x80 or more
// shifted by 24 would not fit an int. The bytes 0, 0, 1, 2 give 258.
uint32_t big_endian(const unsigned char* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void put_big_endian(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

// Picks whichever of left (a), above (b) and above-left (c) is nearest to a + b - c. With a = 10,
// b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties go
// to a, then b; another order would decode different pixels.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the filter of each row in place (RFC 2083, 6.3).
bool unfilter(std::vector<unsigned char>& data, std::size_t stride, int height, int bytes_per_pixel) {
  // Zeros stand in for the row above the first one.
  std::vector<unsigned char> previous(stride, 0);
  for (int y = 0; y < height; ++y) {
    // A row takes stride + 1 bytes, the filter number first. Two RGB pixels make a stride of 6, so
    // rows start at 0, 7, 14 and so on.
    unsigned char* row = &data[static_cast<std::size_t>(y) * (stride + 1)];
    const int filter = row[0];
    unsigned char* line = row + 1;
    for (std::size_t x = 0; x < stride; ++x) {
      // The left neighbour is the same channel of the pixel before, already restored because the
      // row is worked from left to right.
      const int a = x >= static_cast<std::size_t>(bytes_per_pixel) ? line[x - bytes_per_pixel] : 0;
      const int b = previous[x];
      const int c = x >= static_cast<std::size_t>(bytes_per_pixel) ? previous[x - bytes_per_pixel] : 0;
      int predictor = 0;
      switch (filter) {
        case 0:
          predictor = 0;
          break;
        case 1:
          predictor = a;
          break;
        case 2:
          predictor = b;
          break;
        case 3:
          // The sum is taken as int, so 255 and 254 average to 254 instead of wrapping first.
          predictor = (a + b) / 2;
          break;
        case 4:
          predictor = paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The cast keeps the sum modulo 256: 250 + 10 becomes 4.
      line[x] = static_cast<unsigned char>(line[x] + predictor);
    }
    std::memcpy(previous.data(), line, stride);
  }
  return true;
}

// The length counts the data alone, while the CRC covers type and data. `type` must have four
// characters. Empty data still makes a chunk of 12 bytes.
void add_chunk(std::string& png, const char* type, const std::string& data) {
  put_big_endian(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  put_big_endian(png, static_cast<uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// `image` is assigned only after every check has passed, so a failed read leaves it as it was.
bool read_png(const std::string& path, RgbImage& image, std::string& error) {
  const std::string file = read_text_file(path);
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  if (file.size() < 8 || std::memcmp(bytes, SIGNATURE, 8) != 0) {
    error = "not a PNG: " + path;
    return false;
  }
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = big_endian(bytes + at);
    // The loop condition keeps at + 12 within the file, so the subtraction cannot wrap. In a file
    // of 100 bytes a chunk at 33 may hold at most 55 bytes of data.
    if (length > file.size() - at - 12) {
      error = "a chunk runs past the end";
      return false;
    }
    const std::string type(file.data() + at + 4, 4);
    const unsigned char* data = bytes + at + 8;
    if (type == "IHDR") {
      width = big_endian(data);
      height = big_endian(data + 4);
      const int depth = data[8];
      const int colour_type = data[9];
      // Samples per pixel for each colour type; 0 marks the types refused below, palette images
      // among them.
      channels = colour_type == 2 ? 3 : colour_type == 6 ? 4 : colour_type == 0 ? 1 : colour_type == 4 ? 2 : 0;
      if (depth != 8 || channels == 0 || data[12] != 0) {
        error = "only 8-bit, not interlaced, truecolour or grey PNGs are read";
        return false;
      }
    } else if (type == "IDAT") {
      // The chunks are pieces of a single zlib stream and may split it anywhere, so they are
      // joined before inflating.
      compressed.append(file.data() + at + 8, length);
    }
    at += 12 + length;
  }
  // Zero also covers a file that had no header chunk. The upper bounds keep the later casts to int
  // in range.
  if (width == 0 || height == 0 || width > 20000 || height > 40000) {
    error = "no image, or one too large";
    return false;
  }
  const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
  std::vector<unsigned char> data((stride + 1) * height);
  // Room on the way in, bytes produced on the way out. A 2 by 2 RGB image must give exactly 14, so
  // data that ends early is refused too.
  uLongf size = static_cast<uLongf>(data.size());
  if (uncompress(data.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      size != data.size()) {
    error = "the image data does not inflate to its size";
    return false;
  }
  if (!unfilter(data, stride, static_cast<int>(height), channels)) {
    error = "an unknown row filter";
    return false;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(std::size_t{width} * height * 3, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* line = &data[y * (stride + 1) + 1];
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* pixel = line + std::size_t{x} * static_cast<std::size_t>(channels);
      uint8_t* out = &image.pixels[(std::size_t{y} * width + x) * 3];
      // Grey is every channel; an alpha channel is dropped (Chromium's
      // screenshots are opaque).
      out[0] = pixel[0];
      // With two channels pixel[1] is alpha, not a colour, so grey is repeated for anything below
      // three.
      out[1] = channels >= 3 ? pixel[1] : pixel[0];
      out[2] = channels >= 3 ? pixel[2] : pixel[0];
    }
  }
  return true;
}

bool write_png_rows(const std::string& path, const RgbImage& image, int first_row, int rows) {
  if (first_row < 0 || rows <= 0 || first_row + rows > image.height) return false;
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  // Each row with the "up" filter, which suits flat charts and tables.
  std::string raw;
  raw.reserve((stride + 1) * static_cast<std::size_t>(rows));
  for (int y = first_row; y < first_row + rows; ++y) {
    raw += '\x02';
    const uint8_t* line = image.at(0, y);
    // The first row written has nothing above it in the new file, even when the source image has a
    // row there.
    const uint8_t* line_above = y > first_row ? image.at(0, y - 1) : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      const uint8_t above = line_above != nullptr ? line_above[x] : 0;
      // Wraps modulo 256, which unfilter reverses: 4 below 250 is stored as 10, and 10 + 250 gives
      // 4 again.
      raw += static_cast<char>(static_cast<uint8_t>(line[x] - above));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string compressed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  compressed.resize(size);

  std::string png(reinterpret_cast<const char*>(SIGNATURE), 8);
  std::string header;
  put_big_endian(header, static_cast<uint32_t>(image.width));
  put_big_endian(header, static_cast<uint32_t>(rows));
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no interlace
  add_chunk(png, "IHDR", header);
  add_chunk(png, "IDAT", compressed);
  add_chunk(png, "IEND", "");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose comes first so that the file is closed even after a short write, and an error while
  // flushing counts as a failure.
  return std::fclose(file) == 0 && written;
}
