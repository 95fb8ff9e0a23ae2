/*
 * Parses property-list XML into a tree of PlistValue, or gives an error text instead. parsePlist
 * loads the document, checks that the root is a plist with a single element inside, and hands that
 * element to Reader, which recurses from value into dict and array and back. The first failure is
 * stored in the reader and an empty optional unwinds the recursion, so no partial tree gets out.
 * loadPlist adds the file lookup and puts the file name in front of errors.
 */
#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "kite/files/files.hpp"
#include "kite/files/plist.hpp"

namespace kite {
namespace {

// Deep enough for any real sheet or table; stops a hostile file from exhausting the stack.
constexpr int kMaxDepth = 256;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

class Reader {
  public:
    // Only a view is kept, so the text must outlive the reader.
    explicit Reader(std::string_view xml) : xml_(xml) {}

    // The top element has depth 0 and each container adds one, so depth 256 still passes and 257
    // fails.
    std::optional<PlistValue> value(const pugi::xml_node& node, int depth) {
        if (depth > kMaxDepth) {
            return fail(node, "nesting deeper than " + std::to_string(kMaxDepth));
        }
        const std::string_view name = node.name();
        if (name == "dict") {
            return dict(node, depth);
        }
        if (name == "array") {
            return array(node, depth);
        }
        if (name == "string" || name == "date") {
            // child_value gives an empty string for an element without text, so an empty string
            // element is a valid value. Dates stay as text.
            return PlistValue(std::string(node.child_value()));
        }
        if (name == "data") {
            // The encoded text is not decoded here; only line breaks and indentation are taken
            // out.
            return PlistValue(withoutSpace(node.child_value()));
        }
        if (name == "integer") {
            return integer(node);
        }
        if (name == "real") {
            return real(node);
        }
        if (name == "true" || name == "false") {
            return PlistValue(name == "true");
        }
        return fail(node, "unknown element <" + std::string(name) + ">");
    }

    std::optional<PlistValue> fail(const pugi::xml_node& node, const std::string& why) {
        // Keeps the earliest message, so a later call cannot replace the error nearest the cause.
        if (error_.empty()) {
            error_ = "line " + std::to_string(lineOf(node.offset_debug())) + ": " + why;
        }
        return std::nullopt;
    }

    std::size_t lineOf(std::ptrdiff_t offset) const {
        if (offset < 0) {
            return 0;
        }
        const auto end = std::min(static_cast<std::size_t>(offset), xml_.size());
        std::size_t line = 1;
        for (std::size_t i = 0; i < end; ++i) {
            line += xml_[i] == '\n' ? 1U : 0U;
        }
        return line;
    }

    std::string takeError() { return std::move(error_); }

  private:
    std::optional<PlistValue> dict(const pugi::xml_node& node, int depth) {
        PlistValue::Dict members;
        for (pugi::xml_node key = node.first_child(); key; key = key.next_sibling()) {
            if (key.type() != pugi::node_element) {
                continue;
            }
            if (std::strcmp(key.name(), "key") != 0) {
                return fail(key,
                            "expected <key> in <dict>, found <" + std::string(key.name()) + ">");
            }
            pugi::xml_node item = key.next_sibling();
            while (item && item.type() != pugi::node_element) {
                item = item.next_sibling();
            }
            // Checked here so that the message names the key that lacks a value; value() would
            // just complain of an unknown element.
            if (!item || std::strcmp(item.name(), "key") == 0) {
                return fail(key, "key \"" + std::string(key.child_value()) + "\" has no value");
            }
            std::optional<PlistValue> member = value(item, depth + 1);
            if (!member) {
                return std::nullopt;
            }
            // A repeated key keeps its last value.
            members.insert_or_assign(std::string(key.child_value()), std::move(*member));
            // Steps over the value, so the loop's next_sibling moves on from there to the
            // following key instead of taking the value for one.
            key = item;
        }
        return PlistValue(std::move(members));
    }

    std::optional<PlistValue> array(const pugi::xml_node& node, int depth) {
        PlistValue::Array items;
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            std::optional<PlistValue> item = value(child, depth + 1);
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
        return PlistValue(std::move(items));
    }

    std::optional<PlistValue> integer(const pugi::xml_node& node) {
        std::string_view text = trimmed(node.child_value());
        // from_chars accepts no leading plus sign, so it is removed by hand.
        if (!text.empty() && text.front() == '+') {
            text.remove_prefix(1);
        }
        std::int64_t i = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
        // The whole text has to be used up: 12px stops at the p and fails, as does a number beyond
        // 64 bits.
        if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
            return fail(node, "bad integer \"" + std::string(node.child_value()) + "\"");
        }
        return PlistValue(i);
    }

    std::optional<PlistValue> real(const pugi::xml_node& node) {
        std::string_view text = trimmed(node.child_value());
        if (!text.empty() && text.front() == '+') {
            text.remove_prefix(1);
        }
        double d = 0.0;
        // from_chars ignores the locale, so the decimal separator is a dot on every machine; 1.5e3
        // gives 1500.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
            return fail(node, "bad real \"" + std::string(node.child_value()) + "\"");
        }
        return PlistValue(d);
    }

    static std::string withoutSpace(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        for (const char c : text) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                out.push_back(c);
            }
        }
        return out;
    }

    std::string_view xml_;
    std::string error_;
};

// Returns the first element child, or an empty node if there is none. It stops at a second one,
// since the caller just needs to know that several exist.
pugi::xml_node onlyElementChild(const pugi::xml_node& node, bool& several) {
    pugi::xml_node found;
    several = false;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (found) {
            several = true;
            break;
        }
        found = child;
    }
    return found;
}

}  // namespace

PlistResult parsePlist(std::string_view xml) {
    pugi::xml_document doc;
    // A string of only spaces is a real value; keep it.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    // Made before the parse result is checked, because its lineOf also serves the malformed-XML
    // message.
    Reader reader(xml);
    if (!parsed) {
        return {std::nullopt, "malformed XML at line " +
                                  std::to_string(reader.lineOf(parsed.offset)) + ": " +
                                  parsed.description()};
    }
    const pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "plist") != 0) {
        return {std::nullopt,
                "root element is <" + std::string(root ? root.name() : "") + ">, expected <plist>"};
    }
    bool several = false;
    const pugi::xml_node top = onlyElementChild(root, several);
    if (!top) {
        return {std::nullopt, "<plist> holds no value"};
    }
    if (several) {
        return {std::nullopt, "<plist> holds more than one value"};
    }
    // The nodes belong to doc, but the values copy their strings and so outlive it.
    std::optional<PlistValue> value = reader.value(top, 0);
    if (!value) {
        return {std::nullopt, reader.takeError()};
    }
    return {std::move(value), {}};
}

PlistResult loadPlist(const Files& files, std::string_view name) {
    const std::optional<std::string> text = files.readText(name);
    if (!text) {
        return {std::nullopt, std::string(name) + ": cannot read the file"};
    }
    PlistResult result = parsePlist(*text);
    if (!result.value) {
        result.error = std::string(name) + ": " + result.error;
    }
    return result;
}

}  // namespace kite
