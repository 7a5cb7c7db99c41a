#include "velmo/platform/gtk/engine_start.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace velmo::platform::gtk {

void choose_engine_renderer(CompositingPolicy compositing) {
  if (compositing != CompositingPolicy::never) return;
  if (std::getenv("WEBKIT_FORCE_DMABUF_RENDERER") != nullptr) return;
  // The first setenv copies the environment into a new array and leaves the old one whole, so
  // a thread reading the environment meanwhile reads one or the other.
  ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0);
}

void start_network_early(WebKitWebContext* context, std::string_view url) {
  const std::string text(url);
  const std::unique_ptr<GUri, decltype(&g_uri_unref)> parsed(
      g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr), &g_uri_unref);
  if (!parsed) return;
  const char* host = g_uri_get_host(parsed.get());
  const char* scheme = g_uri_get_scheme(parsed.get());
  const bool networked = scheme != nullptr && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                                               g_ascii_strcasecmp(scheme, "https") == 0);
  if (networked && host != nullptr && *host != '\0') webkit_web_context_prefetch_dns(context, host);
}

}  // namespace velmo::platform::gtk
