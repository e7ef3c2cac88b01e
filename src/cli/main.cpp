// Placeholder until the terminal front end lands.
#include <cstdio>
int main() { std::fputs("rivomatic-cli: not built yet\n", stderr); return 2; }
