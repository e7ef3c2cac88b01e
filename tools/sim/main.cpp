// Placeholder until the stand-in receiver lands.
#include <cstdio>
int main() { std::fputs("rivomatic-sim: not built yet\n", stderr); return 2; }
