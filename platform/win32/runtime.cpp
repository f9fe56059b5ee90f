// The part of the C++ library that the programs use, for a link without
// the library's compiled code: that code brings exceptions, the unwinder
// and the verbose terminate handler, several times the size of the
// programs.  The programs are compiled without exceptions; where the
// library would throw (a length beyond what a string can hold, memory run
// out) the program ends at once, as an exception that nothing catches
// would end it.
#include <cstdlib>
#include <new>
#include <string>

// The string members the headers leave to the library.
template class std::__cxx11::basic_string<char>;

void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  std::abort();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace std {
void __throw_bad_alloc() { abort(); }
void __throw_bad_array_new_length() { abort(); }
void __throw_length_error(const char*) { abort(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_invalid_argument(const char*) { abort(); }
}  // namespace std
