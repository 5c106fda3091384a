# One INTERFACE target carries the build policy every project target links.
add_library(mde_policy INTERFACE)
target_compile_features(mde_policy INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC ON)
if(MSVC)
  target_compile_options(mde_policy INTERFACE /W4 /utf-8 /permissive-)
else()
  target_compile_options(mde_policy INTERFACE -Wall -Wextra -Wpedantic -Wcast-align
    -Wnon-virtual-dtor -Woverloaded-virtual)
endif()
if(MDE_WERROR)
  target_compile_options(mde_policy INTERFACE $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
endif()
# Qt's strict set: no silent conversions from or to 8-bit text or to URLs, no narrowing in connect(),
# string concatenation built once, no Q_FOREACH, nothing deprecated before the Qt we need.
target_compile_definitions(mde_policy INTERFACE
  QT_NO_KEYWORDS
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_FOREACH
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)
if(MDE_SANITIZE AND MSVC)
  # MSVC has AddressSanitizer only, under its own spelling; GCC's and Clang's flags would be errors.
  target_compile_options(mde_policy INTERFACE /fsanitize=address)
elseif(MDE_SANITIZE)
  target_compile_options(mde_policy INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(mde_policy INTERFACE -fsanitize=address,undefined)
endif()
