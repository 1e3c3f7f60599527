// The shipped Windows programs' own run time, in place of a C run-time DLL (which a plain
// Windows 95 lacks): the entry point, the memory and string routines that the compiler and the
// string library call, operator new and delete over the process heap, and the library's error
// helpers. No exceptions: what cannot be handed back as a result ends in one of the two routines
// below, which each program defines.
#pragma once

// The command line split as the C run time splits it into __argv (NextArgument,
// runtime/arguments_pure.h). Argument 0 is the program. Split once, on the first call.
int ArgumentCount();
const char* ArgumentAt(int index);  // 0 to ArgumentCount() - 1

// The heap could not serve an allocation (operator new, a string growing). Shows plain words,
// cleans up, ends the process; never returns.
[[noreturn]] void OutOfMemory();

// The string library met a fault it would have thrown for (an index out of range, a length
// beyond its limit); what names it. Ends the process like OutOfMemory.
[[noreturn]] void LibraryFault(const char* what);
