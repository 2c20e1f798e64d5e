// zun-host describe: each loaded plugin's functions (method, route,
// arguments with location and type), types (fields or enumerators) and
// events, for a person, or as JSON with --json.
#pragma once

#include <cstdio>

namespace zun::host {

class PluginHost;

void DescribeText(std::FILE* out, const PluginHost& host);
void DescribeJson(std::FILE* out, const PluginHost& host);

}  // namespace zun::host
