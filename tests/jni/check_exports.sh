#!/usr/bin/env bash
# Checks what libKinemoSimple.so offers and needs: it exports the five JNI
# entry points and the library's public API (namespace kinemo) and nothing
# else (no test helper, no model writer, no headless GL helper, no C++ runtime
# code), and it is self-contained: no kinemo symbol is left for another
# library to define, and it needs no library of this build.
#
#   check_exports.sh path/to/libKinemoSimple.so
set -uo pipefail
library=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

# "000000000001a600 T name with spaces" -> "name with spaces"
exported=$(nm -D --defined-only -C "$library" | cut -d' ' -f3-)
[[ -n $exported ]] || { echo "FAIL: nm -D found no symbols in $library"; exit 1; }

for entry in nativeOnSurfaceCreated nativeLoadKinemoModel nativeLoadTexture nativeOnSurfaceChanged \
    nativeOnDrawFrame; do
  grep -qx "Java_kinemo_sample_JniBridge_$entry" <<<"$exported" || fail "entry point $entry not exported"
done

for api in 'kinemo::Kinemo::init(kinemo::LDAllocator\*)' 'kinemo::KinemoModelAndroid::loadModel(void const\*, int)' \
    'kinemo::AKinemoModel::setParamFloat(char const\*, float, float)' 'kinemo::UtSystem::setUserTimeMSec(long long)' \
    'kinemo::AKinemoModel::INSTANCE_COUNT' 'vtable for kinemo::KinemoModelAndroid' 'typeinfo for kinemo::LDObject'; do
  grep -qx "$api" <<<"$exported" || fail "public API $api not exported"
done

allowed='^(Java_kinemo_sample_JniBridge_native[A-Za-z]+|((vtable|typeinfo|typeinfo name|VTT|non-virtual thunk|virtual thunk) (for|to) )?kinemo::.*)$'
others=$(grep -Ev "$allowed" <<<"$exported")
[[ -z $others ]] || fail "exported outside the public API: $(head -5 <<<"$others")"

leaked=$(grep -E 'kinemo::(test|headless)::|kinemo_test|Writer|kinemo::write[A-Z]|kinemo::paint' <<<"$exported")
[[ -z $leaked ]] || fail "test or tool code exported: $(head -5 <<<"$leaked")"

undefined=$(nm -D --undefined-only -C "$library" | grep 'kinemo::')
[[ -z $undefined ]] || fail "kinemo symbols left undefined: $(head -5 <<<"$undefined")"

needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
grep -qi kinemo <<<"$needed" && fail "needs a library of this build: $needed"

if [[ $status -eq 0 ]]; then
  echo "$(wc -l <<<"$exported") exported symbols, all entry points or public API; needs: $(tr '\n' ' ' <<<"$needed")"
fi
exit $status
