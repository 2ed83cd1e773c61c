# QVX_SANITIZE: "address" (AddressSanitizer with UndefinedBehaviorSanitizer,
# float-to-integer overflow included) or "thread" (ThreadSanitizer). Set by
# the asan and tsan presets; every library, program, driver and test of the
# tree is built with the same runtime, so reports carry whole stacks.
set(QVX_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE QVX_SANITIZE PROPERTY STRINGS "" address thread)

if(QVX_SANITIZE STREQUAL "address")
  # A report ends the program, so a test with a finding fails instead of
  # passing with a warning in its output.
  set(qvx_sanitize_flags -fsanitize=address,undefined,float-cast-overflow
                         -fno-sanitize-recover=undefined,float-cast-overflow)
elseif(QVX_SANITIZE STREQUAL "thread")
  set(qvx_sanitize_flags -fsanitize=thread)
elseif(NOT QVX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QVX_SANITIZE must be empty, address or thread, not '${QVX_SANITIZE}'")
endif()

# A test suite's time limit. Instrumented code runs several times slower,
# and the largest suite took more than the plain limit beside the others.
set(QVX_TEST_TIMEOUT 600)
if(qvx_sanitize_flags)
  set(QVX_TEST_TIMEOUT 1800)
  # -O1 keeps the instrumented suites within their time-outs; frame pointers
  # keep the reports' stacks whole.
  add_compile_options(${qvx_sanitize_flags} -O1 -fno-omit-frame-pointer)
  add_link_options(${qvx_sanitize_flags})
endif()
