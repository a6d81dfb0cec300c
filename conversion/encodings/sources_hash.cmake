# Writes OUT, a header naming this build of the engine's sources (base/ and conversion/ under
# ROOT) by a hash of their names and contents: tables cached by another build are not read.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}
     ${ROOT}/base/*.h ${ROOT}/base/*.cpp ${ROOT}/conversion/*.h ${ROOT}/conversion/*.cpp)
list(SORT files)
set(all "")
foreach(f IN LISTS files)
  file(SHA256 ${ROOT}/${f} h)
  string(APPEND all "${f} ${h}\n")
endforeach()
string(SHA256 hash "${all}")
set(text "// Made by sources_hash.cmake.\n#pragma once\nnamespace orvela {\ninline constexpr const char* kSourcesHash = \"${hash}\";\n}\n")
file(WRITE ${OUT} "${text}")
