#include "Platform.h"
int main() { return 0; }
