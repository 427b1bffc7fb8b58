/*
 * Reads the two halves of an XML-RPC answer, the HTTP head and the XML body, and builds the
 * request that asks for one. No XML tree is made: one view of the bytes still unread is passed by
 * reference from helper to helper, and each cuts what it matched off its front, so the order of
 * the calls is the grammar. Whatever does not fit gives nothing rather than a partly filled value.
 * Nothing is kept between calls.
 */
#include "platform/rig/xmlrpc_answer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace platform {
namespace {

bool SameLetters(std::string_view one, std::string_view other) {
    return one.size() == other.size() &&
           std::equal(one.begin(), one.end(), other.begin(), [](char a, char b) {
               // The cast matters: std::tolower is undefined for a negative char, which a byte
               // above 127 can be.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char character) {
        return character == ' ' || character == '\t' || character == '\r' || character == '\n';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole text must be digits: "12a", "-1", an empty text and a number too large for std::size_t
// all give nothing.
std::optional<std::size_t> Length(std::string_view digits) {
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        return std::nullopt;
    }
    return length;
}

// Takes `tag` ("<value>") from the front of `rest`, after any blanks.
bool Take(std::string_view& rest, std::string_view tag) {
    // The trimming stays even when the tag does not match. ScalarValue tries its type tags this
    // way, so text without a type loses its leading blanks, while blanks after a matched
    // "<string>" are kept.
    rest = Trimmed(rest);
    if (rest.substr(0, tag.size()) != tag) {
        return false;
    }
    rest.remove_prefix(tag.size());
    return true;
}

// The XML declaration, if there is one.
void SkipDeclaration(std::string_view& rest) {
    rest = Trimmed(rest);
    if (rest.substr(0, 5) == "<?xml") {
        const std::size_t end = rest.find("?>");
        // A declaration that never ends leaves nothing to read, so the next Take fails.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    }
}

// One pass from left to right, so "&amp;lt;" becomes "&lt;" and is not unescaped again. A nested
// tag or any other entity, such as "&#65;", gives nothing.
std::optional<std::string> Unescaped(std::string_view text) {
    constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{
        {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}}};
    std::string plain;
    while (!text.empty()) {
        if (text.front() == '<') {
            return std::nullopt;
        }
        if (text.front() != '&') {
            plain += text.front();
            text.remove_prefix(1);
            continue;
        }
        const auto entity = std::find_if(
            kEntities.begin(), kEntities.end(),
            [&](const auto& known) { return text.substr(0, known.first.size()) == known.first; });
        if (entity == kEntities.end()) {
            return std::nullopt;
        }
        plain += entity->second;
        text.remove_prefix(entity->first.size());
    }
    return plain;
}

// "<name>" or, with the slash, "</name>".
std::string Tag(std::string_view name, bool closing) {
    std::string tag(closing ? "</" : "<");
    tag += name;
    tag += '>';
    return tag;
}

// The text of one scalar value after its "<value>", up to and with its "</value>".
std::optional<std::string> ScalarValue(std::string_view& rest) {
    constexpr std::array<std::string_view, 5> kTypes{"int", "i4", "boolean", "double", "string"};
    std::string_view type;
    for (const std::string_view known : kTypes) {
        if (Take(rest, Tag(known, false))) {
            type = known;
            break;
        }
    }
    // Text without a type ends at "</value>" itself. For "<int>14074000</int></value>" the search
    // is for "</int>", found at 8, and "</value>" must then follow separately.
    const std::string close = Tag(type.empty() ? "value" : type, true);
    const std::size_t end = rest.find(close);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::string> text = Unescaped(rest.substr(0, end));
    rest.remove_prefix(end + close.size());
    if (!type.empty() && !Take(rest, "</value>")) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<HttpHead> ReadHttpHead(std::string_view head) {
    if (head.size() > kLongestHttpHead) {
        return std::nullopt;
    }
    const std::size_t status_end = head.find("\r\n");
    const std::string_view status = head.substr(0, status_end);
    // "HTTP/1.1 200" is 12 characters long, with the space at 8 and the code at 9 to 11; the size
    // is checked before status[8] is read.
    if (status.substr(0, 7) != "HTTP/1." || status.size() < 12 || status[8] != ' ') {
        return std::nullopt;
    }
    HttpHead read;
    read.Ok = status.substr(9, 3) == "200";
    std::optional<std::size_t> length;
    for (std::string_view rest = status_end == std::string_view::npos ? std::string_view()
                                                                      : head.substr(status_end + 2);
         !rest.empty();) {
        const std::size_t line_end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, line_end);
        rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 2);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view name = Trimmed(line.substr(0, colon));
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (SameLetters(name, "Content-Length")) {
            length = Length(value);
            if (!length) {
                return std::nullopt;
            }
        } else if (SameLetters(name, "Connection")) {
            read.Closes = SameLetters(value, "close");
        }
    }
    // A head without a Content-Length is refused whatever its status; one with another status than
    // 200 is still returned, with Ok false.
    if (!length || *length > kLongestHttpBody) {
        return std::nullopt;
    }
    read.BodyLength = *length;
    return read;
}

std::optional<XmlRpcValue> ReadMethodResponse(std::string_view body) {
    std::string_view rest = body;
    SkipDeclaration(rest);
    if (!Take(rest, "<methodResponse>")) {
        return std::nullopt;
    }
    XmlRpcValue value;
    if (Take(rest, "<fault>")) {
        // Whatever the fault says, it is no reading.
        value.Fault = true;
        // Only the closing tag is looked for; Text stays empty, so callers must check Fault first.
        return rest.find("</fault>") != std::string_view::npos ? std::optional(value)
                                                               : std::nullopt;
    }
    if (!(Take(rest, "<params>") && Take(rest, "<param>") && Take(rest, "<value>"))) {
        return std::nullopt;
    }
    std::optional<std::string> text = ScalarValue(rest);
    // The closing tags must follow in this order with nothing but blanks after them, so a second
    // parameter is refused.
    if (!text || !(Take(rest, "</param>") && Take(rest, "</params>") &&
                   Take(rest, "</methodResponse>") && Trimmed(rest).empty())) {
        return std::nullopt;
    }
    value.Text = std::move(*text);
    return value;
}

std::string MethodCall(std::string_view host, std::string_view method) {
    const std::string body = "<?xml version=\"1.0\"?><methodCall><methodName>" +
                             std::string(method) + "</methodName><params></params></methodCall>";
    // The body is built first because its size in bytes goes into the head.
    return "POST /RPC2 HTTP/1.1\r\nHost: " + std::string(host) +
           "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

}  // namespace platform
