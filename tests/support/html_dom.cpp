/*
 * Parses the HTML that the browser dumps into a tree of HtmlNode values and offers lookups on it.
 * The reader makes one pass over the text, keeping a position and a stack of open elements, and
 * adds each text or element to the innermost one. It accepts only strict nesting and quoted
 * attribute values, and stops at the first error with a message and a byte position. The lookups
 * return pointers into the tree, so the document must outlive them and stay unchanged while they
 * are used.
 */
#include "tests/support/html_dom.h"

#include <cstdint>
#include <cstdlib>

namespace {

// These elements have no end tag, so one that was left open would make the next end tag look out
// of place. The comparison relies on read_name having put the tag in lower case.
bool is_void_element(std::string_view tag) {
  static const char* const VOID_ELEMENTS[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                              "input", "link", "meta", "param", "source", "track", "wbr"};
  for (const char* name : VOID_ELEMENTS) {
    if (tag == name) return true;
  }
  return false;
}

bool is_raw_text_element(std::string_view tag) { return tag == "style" || tag == "script"; }

// Writes one code point in one to four bytes. The no-break space 0xA0 takes the second branch:
// 0xC0 | 2 and 0x80 | 0x20 give C2 A0.
void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class Reader {
 public:
  explicit Reader(std::string_view html) : html_(html) {}

  bool read(HtmlNode& document, std::string& error) {
    // The stack holds pointers into the children vectors. They stay valid because only the
    // innermost open element gains children, and none of its own children is on the stack at that
    // time, so a vector that reallocates moves no open node.
    std::vector<HtmlNode*> open{&document};
    while (at_ < html_.size()) {
      if (html_[at_] != '<') {
        std::string text;
        if (!read_text(text, error)) return false;
        add_text(*open.back(), text);
        continue;
      }
      // Has to come before the "<!" test, which would match a comment too and end it at the first
      // > inside it.
      if (starts_with("<!--")) {
        const std::size_t end = html_.find("-->", at_ + 4);
        if (end == std::string_view::npos) return fail("an unterminated comment", error);
        at_ = end + 3;
        continue;
      }
      if (starts_with("<!")) {
        const std::size_t end = html_.find('>', at_);
        if (end == std::string_view::npos) return fail("an unterminated doctype", error);
        at_ = end + 1;
        continue;
      }
      if (starts_with("</")) {
        at_ += 2;
        const std::string tag = read_name();
        if (!skip('>')) return fail("a malformed end tag", error);
        // The document itself is at the bottom of the stack and must never be popped, hence the
        // size test. An end tag must name the innermost element: <b><i></b> is an error, not a
        // repair.
        if (open.size() < 2 || open.back()->tag != tag) return fail("an end tag </" + tag + "> out of place", error);
        open.pop_back();
        continue;
      }
      ++at_;
      HtmlNode element;
      element.tag = read_name();
      if (element.tag.empty()) return fail("a tag without a name", error);
      bool self_closed = false;
      for (;;) {
        skip_spaces();
        if (skip('>')) break;
        if (starts_with("/>")) {
          at_ += 2;
          self_closed = true;
          break;
        }
        std::string name = read_name();
        if (name.empty()) return fail("a malformed attribute in <" + element.tag + ">", error);
        std::string value;
        // An attribute without = is kept with an empty value.
        if (skip('=')) {
          if (!skip('"')) return fail("an attribute value without quotes", error);
          const std::size_t end = html_.find('"', at_);
          if (end == std::string_view::npos) return fail("an unterminated attribute value", error);
          if (!decode(html_.substr(at_, end - at_), value, error)) return false;
          at_ = end + 1;
        }
        element.attributes.emplace_back(std::move(name), std::move(value));
      }
      HtmlNode& parent = *open.back();
      parent.children.push_back(std::move(element));
      // The element was moved into the tree, so from here on the stored node is used, not the
      // local one.
      HtmlNode& added = parent.children.back();
      if (self_closed || is_void_element(added.tag)) continue;
      if (is_raw_text_element(added.tag)) {
        const std::string end_tag = "</" + added.tag + ">";
        // Style and script content is taken as it stands up to the end tag: a < in it opens no
        // element and an & starts no reference.
        const std::size_t end = html_.find(end_tag, at_);
        if (end == std::string_view::npos) return fail("an unterminated <" + added.tag + ">", error);
        add_text(added, std::string(html_.substr(at_, end - at_)));
        at_ = end + end_tag.size();
        continue;
      }
      open.push_back(&added);
    }
    // Only the document may be left; anything above it is an element that the input never closed.
    if (open.size() != 1) return fail("<" + open.back()->tag + "> is not closed", error);
    return true;
  }

 private:
  bool fail(const std::string& what, std::string& error) const {
    error = what + " at byte " + std::to_string(at_);
    return false;
  }
  // substr shortens near the end of the input, so a text longer than what is left does not match
  // and nothing is read beyond the end.
  bool starts_with(std::string_view text) const { return html_.substr(at_, text.size()) == text; }
  bool skip(char c) {
    if (at_ < html_.size() && html_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void skip_spaces() {
    while (at_ < html_.size() && (html_[at_] == ' ' || html_[at_] == '\n' || html_[at_] == '\t')) ++at_;
  }
  // Stops at a delimiter without consuming it and lowers ASCII capitals. The result may be empty,
  // which callers must treat as malformed input.
  std::string read_name() {
    std::string name;
    while (at_ < html_.size()) {
      const char c = html_[at_];
      if (c == ' ' || c == '\n' || c == '\t' || c == '>' || c == '/' || c == '=' || c == '"' || c == '<') break;
      name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      ++at_;
    }
    return name;
  }
  bool read_text(std::string& text, std::string& error) {
    const std::size_t end = html_.find('<', at_);
    const std::size_t stop = end == std::string_view::npos ? html_.size() : end;
    if (!decode(html_.substr(at_, stop - at_), text, error)) return false;
    at_ = stop;
    return true;
  }
  static void add_text(HtmlNode& parent, const std::string& text) {
    // Text on both sides of a dropped comment joins into one node: a<!-- x -->b gives "ab".
    if (!parent.children.empty() && parent.children.back().is_text) {
      parent.children.back().text += text;
      return;
    }
    HtmlNode node;
    node.is_text = true;
    node.text = text;
    parent.children.push_back(std::move(node));
  }
  // Character references as Chromium writes them: &amp; &lt; &gt; &quot;
  // &nbsp; and numeric ones.
  bool decode(std::string_view raw, std::string& out, std::string& error) const {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      const std::size_t end = raw.find(';', i);
      if (end == std::string_view::npos) {
        // at_ still marks the start of the run being decoded, not the & itself, so the message
        // says "near".
        error = "a bare & near byte " + std::to_string(at_);
        return false;
      }
      const std::string_view name = raw.substr(i + 1, end - i - 1);
      if (name == "amp") out += '&';
      else if (name == "lt") out += '<';
      else if (name == "gt") out += '>';
      else if (name == "quot") out += '"';
      else if (name == "apos") out += '\'';
      else if (name == "nbsp") append_utf8(out, 0xA0);
      else if (name.size() > 1 && name[0] == '#') {
        // For &#x3042; the name is #x3042, so two characters are dropped and 3042 is read in base
        // 16; &#160; drops one and is read in base 10.
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits(name.substr(hex ? 2 : 1));
        append_utf8(out, static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)));
      } else {
        error = "an unknown reference &" + std::string(name) + "; near byte " + std::to_string(at_);
        return false;
      }
      // Leaves i on the semicolon, and the loop's own step moves past it.
      i = end;
    }
    return true;
  }

  std::string_view html_;
  std::size_t at_ = 0;
};

}  // namespace

// Null means that the attribute is absent; one that is present but empty gives a pointer to "".
const std::string* HtmlNode::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Joins the text of all descendants in document order, including that of style and script
// elements.
std::string HtmlNode::text_content() const {
  if (is_text) return text;
  std::string all;
  for (const HtmlNode& child : children) all += child.text_content();
  return all;
}

bool read_dumped_dom(std::string_view html, HtmlNode& document, std::string& error) {
  // Clears what an earlier read left. After a failure the document holds the part read so far, so
  // the result must be checked before the tree is used.
  document = HtmlNode{};
  return Reader(html).read(document, error);
}

// Searches depth first, a node before its children, so the first match in document order wins when
// an id occurs twice; null when there is none.
const HtmlNode* element_by_id(const HtmlNode& node, std::string_view id) {
  if (!node.is_text) {
    const std::string* value = node.attribute("id");
    if (value != nullptr && *value == id) return &node;
  }
  for (const HtmlNode& child : node.children) {
    if (const HtmlNode* found = element_by_id(child, id)) return found;
  }
  return nullptr;
}
