// Reads arbitrary bytes as an XML-RPC server's answer over HTTP, as the flrig port does, and
// checks what is kept against the rules: a head is read only when it is HTTP/1.x with a bounded
// Content-Length, a value only from a methodResponse; and a response written from any text reads
// back as that text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rig/xmlrpc_answer.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char character : text) {
        switch (character) {
            case '<':
                escaped += "&lt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t head_end = bytes.find("\r\n\r\n");
    const std::optional<platform::HttpHead> head =
        platform::ReadHttpHead(bytes.substr(0, head_end));
    if (head) {
        fuzz::Check(bytes.substr(0, 7) == "HTTP/1.", "a head of HTTP/1.x only");
        fuzz::Check(head->BodyLength <= platform::kLongestHttpBody, "a bounded body");
    }
    const std::optional<platform::XmlRpcValue> value = platform::ReadMethodResponse(bytes);
    if (value) {
        fuzz::Check(bytes.find("<methodResponse>") != std::string_view::npos,
                    "a value from a methodResponse only");
        fuzz::Check(value->Text.size() <= bytes.size(), "no longer than what came");
    }
    // Any text, written as a string value, reads back whole.
    const std::string written =
        "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>"
        "\r\n\t<value><string>" +
        Escaped(bytes) +
        "</string></value>\r\n</param></params>"
        "</methodResponse>\r\n";
    const std::optional<platform::XmlRpcValue> read = platform::ReadMethodResponse(written);
    fuzz::Check(read && !read->Fault && read->Text == bytes, "a written value reads back");
    return 0;
}
