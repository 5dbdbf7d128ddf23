#include <iostream>

int main() {
    std::cout << "Solvane Nox: the application shell is not built yet; nothing to run.\n";
    return 0;
}
