#include "velmo/ipc/admission.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "config/grant_table.h"
#include "config/origin_patterns.h"
#include "velmo/ipc/access_authority.h"
#include "velmo/url/url.h"

namespace {

using velmo::ipc::AccessAuthority;
using velmo::ipc::CallOrigin;
using velmo::ipc::CapabilityGrant;
using velmo::ipc::OriginContext;
using velmo::ipc::OwnOrigin;
using velmo::ipc::RemoteOriginPattern;

constexpr const char* kChannelFetch = "plugin:__bridge__|fetch_channel";

std::string with_host(std::string_view text) {
  std::string out(text);
  if (const auto at = out.find("{crm}"); at != std::string::npos) {
    out.replace(at, 5, orvanel::config::crm_host());
  }
  return out;
}

velmo::url::Url parsed(std::string_view text) {
  auto url = velmo::url::Url::parse(with_host(text));
  EXPECT_TRUE(url.has_value()) << text;
  return url ? std::move(*url) : velmo::url::Url{};
}

OriginContext context_for(std::string_view front_end) {
  return OriginContext{.local_protocol_host = "velmo.localhost",
                       .front_end = parsed(front_end),
                       .custom_protocols = {"files"},
                       .channel_fetch_command = kChannelFetch};
}

enum class Expect { refused, own_grant, remote_grant, no_grant_needed };

enum class FrontEnd { crm, dev_server };  // the release build's and the dev build's

struct Case {
  const char* name;
  const char* command;
  const char* page;
  Expect expect = Expect::own_grant;
  const char* window = "main";
  FrontEnd front_end = FrontEnd::crm;
  const char* webview = "main";
};

class Admission : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto allowed = orvanel::config::build_allowed_table();
    ASSERT_TRUE(allowed.has_value()) << allowed.error().message;
    authority_ = std::make_unique<AccessAuthority>();
    authority_->allowed = std::move(*allowed);
  }
  static void TearDownTestSuite() { authority_.reset(); }

  static void check(const Case& c, const AccessAuthority& authority) {
    SCOPED_TRACE(c.name);
    const OriginContext context = context_for(
        c.front_end == FrontEnd::dev_server ? "http://localhost:5173/" : "https://{crm}/");
    const velmo::url::Url page = parsed(c.page);
    const auto result = velmo::ipc::admit_call(
        authority,
        {.command = c.command, .page = page, .webview_label = c.webview, .window_label = c.window},
        context);
    switch (c.expect) {
      case Expect::refused:
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), std::string("Command ") + c.command + " not allowed by ACL");
        break;
      case Expect::no_grant_needed:
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_TRUE(result->empty());
        break;
      case Expect::own_grant:
      case Expect::remote_grant:
        ASSERT_TRUE(result.has_value()) << result.error();
        ASSERT_EQ(result->size(), 1u);
        const CapabilityGrant& grant = *result->front();
        if (c.expect == Expect::own_grant) {
          EXPECT_TRUE(std::holds_alternative<OwnOrigin>(grant.origin));
        } else {
          ASSERT_TRUE(std::holds_alternative<RemoteOriginPattern>(grant.origin));
          // The admitted grant is the table's own.
          EXPECT_EQ(&grant, &authority.allowed.at(c.command)[1]);
        }
        EXPECT_FALSE(grant.scope_key.has_value());
        break;
    }
  }

  static inline std::unique_ptr<AccessAuthority> authority_;
};

TEST_F(Admission, DecidesByOriginLabelAndExactKey) {
  constexpr const char* notify = "plugin:notification|notify";
  constexpr const char* size = "plugin:window|inner_size";
  constexpr Expect own = Expect::own_grant;
  constexpr Expect remote = Expect::remote_grant;
  constexpr Expect refused = Expect::refused;
  constexpr Expect free = Expect::no_grant_needed;
  constexpr FrontEnd dev = FrontEnd::dev_server;
  constexpr FrontEnd crm = FrontEnd::crm;
  const Case cases[] = {
      // The CRM site is the front end, hence the own origin, whatever else the address holds.
      {"crm root", notify, "https://{crm}/", own},
      {"crm page, explicit 443", notify, "https://{crm}:443/deals/42", own},
      {"crm page with user info", size, "https://user:secret@{crm}/deals?x=1#n", own},
      {"plain http", notify, "http://{crm}/", refused},
      {"port 8443", notify, "https://{crm}:8443/", refused},
      {"subdomain", notify, "https://app.{crm}/", refused},
      {"host as prefix", notify, "https://{crm}.evil.test/", refused},
      {"other host", notify, "https://other.test/", refused},
      // Labels: the hosting window must be "main"; web-view labels have no patterns here.
      {"window Main", notify, "https://{crm}/", refused, "Main"},
      {"window main2", notify, "https://{crm}/", refused, "main2"},
      {"other window, web view main", notify, "https://{crm}/", refused, "settings"},
      {"other window, remote origin", notify, "https://{crm}/", refused, "settings", dev},
      {"web view label plays no part", notify, "https://{crm}/", own, "main", crm, "child"},
      // Keys are compared byte for byte.
      {"camel case command", "plugin:notification|registerListener", "https://{crm}/", refused},
      {"registered spelling", "plugin:notification|register_listener", "https://{crm}/", own},
      {"plug-in name case", "plugin:Window|title", "https://{crm}/", refused},
      {"trailing space", "plugin:window|title ", "https://{crm}/", refused},
      {"window set_size", "plugin:window|set_size", "https://{crm}/", refused},
      {"app exit", "plugin:app|exit", "https://{crm}/", refused},
      {"empty command from remote", "", "https://other.test/", refused},
      // Application commands need no grant from the own origin and have none from elsewhere.
      {"app command, own origin", "load_deals", "https://{crm}/deals", free},
      {"app command, own origin, other window", "load_deals", "https://{crm}/", free, "x"},
      {"app command, remote origin", "load_deals", "https://other.test/", refused},
      {"channel fetch, remote origin", kChannelFetch, "https://other.test/", free},
      // The shell's own hosts.
      {"local protocol host", notify, "http://velmo.localhost/index.html", own},
      {"custom protocol host", notify, "https://files.localhost/a.png", own},
      {"local host over ftp", notify, "ftp://velmo.localhost/", refused},
      {"custom protocol look-alike", notify, "https://files.localhost.evil.test/", refused},
      // Development build: the dev server is the own origin and the CRM site is remote.
      {"dev server", size, "http://localhost:5173/index.html", own, "main", dev},
      {"dev server, other port", size, "http://localhost:5174/", refused, "main", dev},
      {"dev server by address", size, "http://127.0.0.1:5173/", refused, "main", dev},
      {"crm site from dev build", size, "https://{crm}/deals/42", remote, "main", dev},
      {"crm over http from dev build", size, "http://{crm}/", refused, "main", dev},
      {"app command, crm from dev build", "load_deals", "https://{crm}/", refused, "main", dev},
  };
  for (const Case& c : cases) check(c, *authority_);
}

TEST_F(Admission, ApplicationCommandsNeedGrantsOnceTheFlagIsSet) {
  AccessAuthority strict;
  strict.application_command = true;
  check({"flag set", "load_deals", "https://{crm}/", Expect::refused}, strict);
  check({"channel fetch still passes", kChannelFetch, "https://{crm}/", Expect::no_grant_needed},
        strict);
}

TEST_F(Admission, DeniedTableWinsForItsOriginRegardlessOfLabels) {
  constexpr const char* command = "plugin:window|title";
  AccessAuthority authority;
  auto allowed = orvanel::config::build_allowed_table();
  ASSERT_TRUE(allowed.has_value());
  authority.allowed = std::move(*allowed);
  // A denial of the own origin, for a window that does not even exist.
  auto other = velmo::url::GlobPattern::parse("other");
  ASSERT_TRUE(other.has_value());
  orvanel::config::grant_table_insert(
      authority.denied, command,
      {CapabilityGrant{
          .scope_key = std::nullopt, .windows = {*other}, .webviews = {}, .origin = OwnOrigin{}}});

  check({"denied own", command, "https://{crm}/", Expect::refused}, authority);
  check({"remote unaffected", command, "https://{crm}/", Expect::remote_grant, "main",
         FrontEnd::dev_server},
        authority);
  check({"other key unaffected", "plugin:window|theme", "https://{crm}/"}, authority);
}

TEST(CallOriginOf, SchemeHostAndPortMustAllMatchTheFrontEnd) {
  const OriginContext context = context_for("https://{crm}/");
  const struct {
    const char* page;
    CallOrigin expected;
  } cases[] = {
      {"https://{crm}/any/where", CallOrigin::own},
      {"https://{crm}:443/", CallOrigin::own},
      {"http://{crm}/", CallOrigin::remote},
      {"https://{crm}:444/", CallOrigin::remote},
      {"http://velmo.localhost/", CallOrigin::own},
      {"https://velmo.localhost:8080/", CallOrigin::own},
      {"http://FILES.localhost/", CallOrigin::own},
      {"http://localhost/", CallOrigin::remote},
      {"http://.localhost/", CallOrigin::remote},
      {"velmo://localhost/", CallOrigin::remote},
      {"about:blank", CallOrigin::remote},
      {"data:text/html,hi", CallOrigin::remote},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmo::ipc::classify_origin(parsed(c.page), context), c.expected) << c.page;
  }
}

}  // namespace
