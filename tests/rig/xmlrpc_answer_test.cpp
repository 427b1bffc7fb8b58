// Reading flrig's answers: the heads of HTTP answers and the values of XML-RPC method responses,
// in the forms a server may give them and in forms that are nonsense.

#include "platform/rig/xmlrpc_answer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/row_name.h"

namespace {

using test_support::PrintTo;

// One row of the head table. The rows' heads stop after the last header's text, without the blank
// line that ends a head on the wire.
struct HeadCase {
    // Becomes part of the test's name through RowName, so it must be unique within its table and
    // hold only letters, digits and underscores, or gtest rejects the suite.
    const char* Name;
    std::string Head;
    // Empty where the head must be refused as a whole, rather than read in part.
    std::optional<platform::HttpHead> Read;
};

class HttpHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HttpHeadTest, ReadsStatusLengthAndClose) {
    const std::optional<platform::HttpHead> read = platform::ReadHttpHead(GetParam().Head);
    // Stops the test on a mismatch, so the dereferences of the expected value below never meet an
    // empty one.
    ASSERT_EQ(read.has_value(), GetParam().Read.has_value());
    if (read) {
        EXPECT_EQ(read->Ok, GetParam().Read->Ok);
        EXPECT_EQ(read->BodyLength, GetParam().Read->BodyLength);
        EXPECT_EQ(read->Closes, GetParam().Read->Closes);
    }
}

// Header names count in any case: "Content-length" and "CONTENT-LENGTH" both give the length. An
// error status is still a readable head, so the 404 row expects a value with Ok false, not
// nothing. The body bound is inclusive: 65536 is read and 65537 refused.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpHeadTest,
    ::testing::Values(
        HeadCase{"Flrigs",
                 "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\n"
                 "Content-length: 120",
                 platform::HttpHead{true, 120, false}},
        HeadCase{"ClosesTheLink", "HTTP/1.0 200 OK\r\nCONTENT-LENGTH: 7\r\nConnection: Close",
                 platform::HttpHead{true, 7, true}},
        HeadCase{"NotOk", "HTTP/1.1 404 Not Found\r\nContent-Length: 0",
                 platform::HttpHead{false, 0, false}},
        HeadCase{"LongestBody", "HTTP/1.1 200 OK\r\nContent-Length: 65536",
                 platform::HttpHead{true, 65536, false}},
        HeadCase{"BodyPastTheBound", "HTTP/1.1 200 OK\r\nContent-Length: 65537", std::nullopt},
        HeadCase{"LengthPastAnyNumber",
                 "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999", std::nullopt},
        HeadCase{"LengthWithSign", "HTTP/1.1 200 OK\r\nContent-Length: -1", std::nullopt},
        HeadCase{"NoLength", "HTTP/1.1 200 OK\r\nContent-Type: text/xml", std::nullopt},
        HeadCase{"NoHttp", "ICY 200 OK\r\nContent-Length: 1", std::nullopt},
        HeadCase{"LineWithoutColon", "HTTP/1.1 200 OK\r\nnonsense\r\nContent-Length: 1",
                 std::nullopt}),
    RowName());

struct ResponseCase {
    const char* Name;
    std::string Body;
    // Compared as characters, not as a number, so a double must come through as "14074000.5"
    // exactly as sent.
    std::optional<std::string> Text;  // nothing for nonsense
    // Tells a well-formed fault, which is read with an empty Text, from nonsense, which gives no
    // value at all.
    bool Fault = false;
};

class MethodResponseTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(MethodResponseTest, ReadsOneScalarValueOrAFault) {
    const std::optional<platform::XmlRpcValue> read = platform::ReadMethodResponse(GetParam().Body);
    ASSERT_EQ(read.has_value(), GetParam().Text.has_value());
    if (read) {
        EXPECT_EQ(read->Text, *GetParam().Text);
        EXPECT_EQ(read->Fault, GetParam().Fault);
    }
}

// Puts the value in unescaped, so a row can pass a typed element, an entity or stray markup:
// "<i4>1</i4>" becomes "<value><i4>1</i4></value>". The line breaks and the tab between the tags
// make each row built with it also check that such white space is skipped.
std::string Response(const std::string& value) {
    return "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value>" + value +
           "</value>\r\n</param></params></methodResponse>\r\n";
}

// The fault row holds code -1 in a struct, yet expects an empty Text: the code is not passed on.
// TrailingBytes adds an element after the final line break of Response, so white space may follow
// the closing tag but markup may not.
INSTANTIATE_TEST_SUITE_P(
    Table, MethodResponseTest,
    ::testing::Values(
        ResponseCase{"Int", Response("<i4>1</i4>"), "1"},
        ResponseCase{"IntSpelledOut", Response("<int>0</int>"), "0"},
        ResponseCase{"Boolean", Response("<boolean>1</boolean>"), "1"},
        ResponseCase{"Double", Response("<double>14074000.5</double>"), "14074000.5"},
        ResponseCase{"UntypedText", Response("14074000"), "14074000"},
        ResponseCase{"String", Response("<string>DATA-USB</string>"), "DATA-USB"},
        ResponseCase{"Entities", Response("a&lt;b&amp;c&gt;&quot;&apos;"), "a<b&c>\"'"},
        ResponseCase{"NoDeclaration",
                     "<methodResponse><params><param><value>FM</value></param></params>"
                     "</methodResponse>",
                     "FM"},
        ResponseCase{"Fault",
                     "<methodResponse><fault><value><struct><member><name>faultCode</name>"
                     "<value><i4>-1</i4></value></member></struct></value></fault>"
                     "</methodResponse>",
                     "", true},
        ResponseCase{"UnknownEntity", Response("&nbsp;"), std::nullopt},
        ResponseCase{"MarkupInsideText", Response("U<b>SB</b>"), std::nullopt},
        ResponseCase{"Array", Response("<array><data><value>1</value></data></array>"),
                     std::nullopt},
        ResponseCase{"UnclosedValue", "<methodResponse><params><param><value><i4>1</i4>",
                     std::nullopt},
        ResponseCase{"TwoParams",
                     "<methodResponse><params><param><value>1</value></param><param><value>2"
                     "</value></param></params></methodResponse>",
                     std::nullopt},
        ResponseCase{"TrailingBytes", Response("1") + "<extra/>", std::nullopt},
        ResponseCase{"NoMethodResponse", "<methodCall></methodCall>", std::nullopt},
        ResponseCase{"Empty", "", std::nullopt}),
    RowName());

}  // namespace
