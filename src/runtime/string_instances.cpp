// The string class's members, compiled here without exceptions. The library declares them
// extern and carries its own copies, compiled with exceptions, which the shipped programs do
// not link.
#include <string>

template class std::__cxx11::basic_string<char>;
