// Public routines of the property engine, grouped by family: one header per family next to its
// sources, all of them included here. Every routine that can fail ends with the error pair (ierr,
// herr); none throws.
//
// Threads. Each thread has its own engine state: the fluid that SETUP reads (its models,
// reference state and mixing parameters), the requests of SETMOD, the fluid folder, the print
// switch, the file units, the console sink and every cache belong to the thread that set them.
// Any routine may be called from several threads at once, without a lock: each call works on
// its own thread's state, and its results do not depend on what the other threads do. Each
// thread sets up its own fluid: a new thread starts as the library does when it is loaded,
// with no fluid, and a fluid set up on one thread is unknown to the others. PASSCMN reads and
// writes the calling thread's variables. The cycle program follows the same rule (see
// cycle/api.h): a VAPRONTX_V1 run works on its thread's records, the property engine's among
// them, so runs on two threads with their own fluids and base folders do not meet. The one
// shared item is the stop request of DETECTSUB, which concerns the runs of every thread.
// Memory: the engine state of a thread takes about 2.2 MB of thread-local storage. When the
// library is linked into a program, glibc sets this block aside for every thread the program
// creates, whether or not the thread calls the library, and takes it from the thread's stack:
// such threads need stacks of at least 3 MB (pthread_create refuses 2 MB with EINVAL), and the
// default stack of 8 MB keeps about 5.8 MB. A library opened with dlopen allocates the block
// when a thread first calls it.
#pragma once

#include "properties/eos/api.h"
#include "properties/flash/api.h"
#include "properties/mixtures/api.h"
#include "properties/numerics/api.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/transport/api.h"
