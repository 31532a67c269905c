// The DOM that headless Chromium dumps (--dump-dom), read back into a tree
// for tests. The input is Chromium's own serialization of a parsed page,
// so the reader takes that form only: attributes as name="value", raw text
// inside <style> and <script>, the void elements without end tags, text and
// attribute values with character references. Anything else is an error.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HtmlNode {
  bool is_text = false;
  std::string tag;   // lower case; "" for text
  std::string text;  // a text node's text, references decoded
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<HtmlNode> children;

  // The value of the attribute, or null.
  const std::string* attribute(std::string_view name) const;
  // Every text below this node, in order.
  std::string text_content() const;
};

// True and the document (a root node whose children are the top elements)
// when the dump reads; false and `error` otherwise.
bool read_dumped_dom(std::string_view html, HtmlNode& document, std::string& error);

// Every element below `node` (itself included) for which `match` is true,
// in document order.
template <typename Match>
void find_elements(const HtmlNode& node, Match match, std::vector<const HtmlNode*>& found) {
  if (!node.is_text && match(node)) found.push_back(&node);
  for (const HtmlNode& child : node.children) find_elements(child, match, found);
}

// The first element with this id, or null.
const HtmlNode* element_by_id(const HtmlNode& node, std::string_view id);
