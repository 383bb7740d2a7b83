# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer over every target defined
# after this point: the layer, the program and the tests alike. Any undefined behaviour ends
# the run, so that a sanitizer finding cannot pass unnoticed.
option(WITH_SANITIZERS "Build with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer" OFF)

if(WITH_SANITIZERS)
  set(SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${SANITIZER_FLAGS})
  add_link_options(${SANITIZER_FLAGS})
endif()
