// Command line, then the station.
#include <cstdio>

int main() {
  std::puts("kelm");
  return 0;
}
