// The yardstick of the wrk run (host_wrk_bench.sh) as a program of its own.
// Usage: bare_beast_server DOCUMENT_FILE; prints the address it listens on.
#include "bench/host/bare_beast_server.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_beast_server DOCUMENT_FILE\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::string document((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  zun::bench::BareBeastServer server(std::move(document));
  std::printf("bare server on http://127.0.0.1:%d\n", server.Port());
  std::fflush(stdout);
  server.Run();
  return 0;
}
