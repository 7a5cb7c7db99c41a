#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmo/ipc/access_authority.h"
#include "velmo/ipc/grants.h"
#include "velmo/url/url.h"

namespace velmo::ipc {

// What the shell knows about its own pages, fixed when the application is built.
struct OriginContext {
  std::string local_protocol_host;            // host of the shell's own local-protocol address
  std::optional<url::Url> front_end;          // the configured front-end (base) address
  std::vector<std::string> custom_protocols;  // names of registered custom protocols
  std::string channel_fetch_command;          // the bridge's own channel-fetch command key
};

enum class CallOrigin { own, remote };

// Own when the page is served by the shell itself (local protocol or a custom protocol's
// "<name>.localhost" host, over http or https) or shares scheme, host and port with the front end.
CallOrigin classify_origin(const url::Url& page, const OriginContext& context);

// One page call as the engine reports it; never from data the page supplies.
struct CallSite {
  std::string_view command;        // exactly as the page sent it
  const url::Url& page;            // the calling page's current address
  std::string_view webview_label;  // the calling web view
  std::string_view window_label;   // the window hosting it, read under that window's lock
};

// The grants that admit the call, in table order, or the refusal text for the page. A call that
// needs no grant (the channel fetch; an application command from the own origin while the
// authority allows that) is admitted with an empty list. The grants are the authority's own,
// not copies: the caller holds the authority's lock for the whole call and as long as it reads
// them.
std::expected<std::vector<const CapabilityGrant*>, std::string> admit_call(
    const AccessAuthority& authority, const CallSite& call, const OriginContext& context);

// "Command <command> not allowed by ACL".
std::string refusal_text(std::string_view command);

}  // namespace velmo::ipc
