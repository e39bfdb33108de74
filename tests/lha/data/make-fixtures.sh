#!/bin/sh
# Makes the compressed fixtures from src/ with the Debian archiver jlha (package
# jlha-utils); run once, the archives are committed. Option y stores the names in
# Shift JIS; o5/o6/o7 choose -lh5-/-lh6-/-lh7-, 0/1/2 the header level.
set -e
cd "$(dirname "$0")/src"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
rm -f ../*.lzh
jlha c0o5y ../lh5_level0.lzh readme.txt 表示.txt random.bin sub/a.txt
jlha c1o6y ../lh6_level1.lzh readme.txt 表示.txt random.bin sub/a.txt
jlha c2o7y ../lh7_level2.lzh readme.txt 表示.txt random.bin sub/a.txt
