// The options of the sanitizer build, compiled into each of its programs so that every way of
// running them (CTest, by hand, a death test's child process) reports alike: the first report
// ends the program, with an exit code no test expects (a death test that wants exit code 1
// must not pass on a report), and the leak check at exit skips only the suppressed leaks
// inside system libraries.
extern "C" {

const char* __asan_default_options() {
  return "halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:"
         "detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1";
}

const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:exitcode=87";
}

const char* __lsan_default_options() {
  return "suppressions=" OMBREVALISSE_LEAK_SUPPRESSIONS ":print_suppressions=0";
}

}  // extern "C"
