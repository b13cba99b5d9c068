#pragma once
// The bridge's signal handler, installed before open solids go to the kernel: a fault or an
// interrupt while a kernel call runs ends that call (it answers 9006) and the run goes on
// with its error flag set; a segmentation fault, or a fault outside a kernel call, ends the
// process with exit code -999 (status 25 as the shell sees it).
//
// The handler writes its lines with write(2) alone: to standard output when screen
// messages are on, and to the progress file when it is open and errors are on.

// False in sanitizer and fuzz builds: there the handler is left out, so that a fault reaches
// the sanitizer, which reports it with its stack.
#if defined(CAD_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool ps_signal_handlers_built = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
inline constexpr bool ps_signal_handlers_built = false;
#else
inline constexpr bool ps_signal_handlers_built = true;
#endif
#else
inline constexpr bool ps_signal_handlers_built = true;
#endif

// Installs ps_signal_handler with sigaction for signals 11, 2, 4 and 8, in that order. The
// handlers stay installed for the rest of the process. Installs nothing when
// ps_signal_handlers_built is false.
void set_ps_signal_handlers();

// Writes "SIGNAL %d CODE %d caught by Parasolid signal handler \n". Then:
// - signal 2, and signals 4 and 8 sent while a kernel call runs (code not above 0): KABORT
//   with 2, "Error - KABORT failure %d\n" (its error word, also 0) and "Attempt to resume
//   after system error code %d\n", run error flag set, and it returns, so that the
//   interrupted work goes on (the kernel call answers 9006);
// - any other signal, a 4 or 8 outside a kernel call, and a 4 or 8 raised by the processor
//   itself (returning would run the faulting instruction again): "Attempt to restart after
//   catastrophic error has failed\n" and "Program terminating\n", then _exit(-999).
void ps_signal_handler(int signal_number, int code);

// The signal (SIGINT or SIGTERM) the handler took and let the work go on after, or 0.
int ps_interrupt_taken();
// A safe point of the run: after an interrupt or a termination the handler took, removes
// the run's listed temporaries, puts back what it set aside, and ends the process as the
// signal would have; else nothing.
void ps_end_interrupted_run();
