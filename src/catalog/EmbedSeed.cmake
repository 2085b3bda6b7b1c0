# cmake -DINPUT=<sql> -DOUTPUT=<cpp> -P EmbedSeed.cmake
# Writes the seed text as a byte array so that every program carries its own copy.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from LocalDataSeed.sql at build time.\n"
  "#include <cstddef>\n"
  "extern const unsigned char LocalDataSeedBytes[];\n"
  "extern const std::size_t LocalDataSeedSize;\n"
  "const unsigned char LocalDataSeedBytes[] = {\n${bytes}0x00};\n"
  "const std::size_t LocalDataSeedSize = ${size};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
