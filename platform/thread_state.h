// Engine state is per thread. Every record and cache is thread_local and marked
// VAPRON_LOCAL_TLS, the local-dynamic model: a routine of the shared library finds all of its
// thread's records from one module base instead of looking each record up by its symbol. The
// library therefore always uses its own records; a program linked with the shared library
// cannot reach them by their symbols (a record that the host program reads stays unmarked).
// A static link turns the model into fixed offsets of the executable.
#pragma once

#if defined(__GNUC__)
#define VAPRON_LOCAL_TLS [[gnu::tls_model("local-dynamic")]]
#else
#define VAPRON_LOCAL_TLS
#endif

namespace vapron {

// The calling thread's record r, its address found here once. The optimiser would otherwise
// find the address again after every call the routine makes, and in the shared library each
// finding is a call of its own; hot routines bind their records through this.
template <class T>
inline T& thread_record(T& r) {
  T* p = &r;
#if defined(__GNUC__)
  asm("" : "+r"(p));  // hides where p came from; emits nothing
#endif
  return *p;
}

}  // namespace vapron
