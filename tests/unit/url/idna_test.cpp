// domain_to_ascii where the conformance vectors cannot reach it through a URL or leave it open:
// the empty result, the ASCII path beside the UTS #46 one, output longer than a first guess.

#include "velmo/url/idna.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "wpt_data.h"

namespace {

struct Case {
  const char* name;
  std::string input;
  std::optional<std::string> output;  // nullopt: refused
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class DomainToAscii : public testing::TestWithParam<Case> {};

TEST_P(DomainToAscii, Converts) {
  const Case& c = GetParam();
  url_test::check_vector({}, c.name, [&] {
    const auto result = velmo::url::domain_to_ascii(c.input);
    if (!c.output) {
      ASSERT_FALSE(result) << "gave " << *result;
      EXPECT_FALSE(result.error().message.empty());
      return;
    }
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, *c.output);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DomainToAscii,
    testing::Values(Case{"Empty", "", std::nullopt}, Case{"OnlyFullStopsStay", "..", ".."},
                    Case{"AsciiIsLowercased", "CRM.Example.COM", "crm.example.com"},
                    Case{"AsciiForbiddenCodePoint", "crm%example.com", std::nullopt},
                    Case{"AsciiAceLabelIsTakenAsWritten", "CRM.XN--A.example", "crm.xn--a.example"},
                    Case{"AceLabelBesideUnicodeIsChecked",
                         "xn--a.b\xC3\xBC"
                         "cher.example",
                         std::nullopt},
                    Case{"HyphensInThirdAndFourthPlaceStay",
                         "ab--cd.b\xC3\xBC"
                         "cher.example",
                         "ab--cd.xn--bcher-kva.example"},
                    // "xn--xn---yna" decodes to "xn--\u00DF".
                    Case{"AceLabelDecodingToAnAceLabel",
                         "xn--xn---yna.b\xC3\xBC"
                         "cher.example",
                         std::nullopt},
                    Case{"UnicodeLabel",
                         "b\xC3\xBC"
                         "cher.example",
                         "xn--bcher-kva.example"},
                    Case{"NulAfterMapping",
                         std::string("b\xC3\xBC"
                                     "cher\0.example",
                                     14),
                         std::nullopt},
                    Case{"InvalidUtf8",
                         "b\xFF"
                         "cher.example",
                         std::nullopt},
                    // Three bytes each that map to six katakana: far longer than the input.
                    Case{"OutputOutgrowsFirstBuffer", "\xE3\x8C\x96.\xE3\x8C\x96.\xE3\x8C\x96",
                         "xn--nckucudvbh5g.xn--nckucudvbh5g.xn--nckucudvbh5g"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
