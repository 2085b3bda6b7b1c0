#!/usr/bin/env bash
# Builds the Debian package from the finished build tree and checks it as a user's machine would:
# its contents, the desktop entry and metainfo validators, lintian, and the programs run from a
# scratch root made with dpkg -x.
#   check_package.sh BUILD_DIR CPACK WORK_DIR
# Exit status 77 when a checking tool is missing (skipped; a failure under CI).
set -uo pipefail
build=$1 cpack=$2 work=$3

missing=()
for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian help2man; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: missing ${missing[*]} (bash scripts/deps.sh installs them)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work" && mkdir -p "$work"
if ! (cd "$build" && "$cpack" -G DEB -B "$work" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$work"/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no .deb made"; exit 1; }
echo "package: $deb"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
for path in /usr/bin/talvex-client /usr/bin/talvex-frame /usr/bin/talvex-sim \
            /usr/share/applications/org.talvex.Client.desktop \
            /usr/share/metainfo/org.talvex.Client.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/talvex-client.svg \
            /usr/share/icons/hicolor/16x16/apps/talvex-client.png \
            /usr/share/icons/hicolor/48x48/apps/talvex-client.png \
            /usr/share/icons/hicolor/256x256/apps/talvex-client.png \
            /usr/share/man/man1/talvex-client.1.gz /usr/share/man/man1/talvex-frame.1.gz \
            /usr/share/man/man1/talvex-sim.1.gz \
            /usr/share/bash-completion/completions/talvex-frame \
            /usr/share/bash-completion/completions/talvex-sim \
            /usr/share/doc/talvex/copyright /usr/share/doc/talvex/changelog.gz \
            /usr/lib/talvex/libtalvex_webbrowser.so \
            /usr/bin/talvex-agent /usr/share/man/man1/talvex-agent.1.gz \
            /usr/share/doc/talvex/examples/agent.ini /usr/share/doc/talvex/examples/talvex-agent.yml \
            /usr/share/doc/talvex/examples/talvex-rules.yml /usr/share/doc/talvex/examples/talvex-fleet.json; do
  grep -qx "$path" <<<"$contents" || fail "$path is not in the package"
done
grep -q '^/usr/lib/.*/wireshark/plugins/talvex.lua$' <<<"$contents" || fail "the dissector is not in the package"
# Only the programs' own files: nothing of the build or of the tests.
if grep -E 'tst_|/include/|\.a$|make-dissector' <<<"$contents"; then fail "build files in the package"; fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6widgets6 libsqlite3 libqt6webenginewidgets6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib (dpkg-shlibdeps)"
done

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x"
desktop-file-validate "$root/usr/share/applications/org.talvex.Client.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.talvex.Client.metainfo.xml" || fail "appstreamcli validate"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
if grep -q '^E:' "$work/lintian.log"; then
  grep '^E:' "$work/lintian.log"
  fail "lintian reports errors"
fi
echo "lintian: $(grep -c '^W:' "$work/lintian.log") warnings, no error"

# The installed programs run from the scratch root, away from the build tree.
scratch=$work/run && mkdir -p "$scratch"
crc=$(cd "$scratch" && "$root/usr/bin/talvex-frame" crc 313233343536373839)
[ "$crc" = "31C3" ] || fail "talvex-frame crc gives '$crc', not 31C3"
version=$(cd "$scratch" && "$root/usr/bin/talvex-frame" --version)
[ "$version" = "talvex-frame $(dpkg-deb -f "$deb" Version)" ] || fail "talvex-frame --version gives '$version'"
(cd "$scratch" && "$root/usr/bin/talvex-sim" --version) >/dev/null || fail "talvex-sim --version"
(cd "$scratch" && "$root/usr/bin/talvex-agent" --version) | grep -q '^talvex-agent ' || fail "talvex-agent --version"
unit=$(grep -E '/systemd/system/talvex-agent\.service$' <<<"$contents")
[ -n "$unit" ] || fail "the agent's systemd unit is not in the package"
if [ -n "$unit" ] && command -v systemd-analyze >/dev/null; then
  # The unit names the installed program: check it with the scratch root's copy in its place.
  sed "s|/usr/bin/talvex-agent|$root/usr/bin/talvex-agent|" "$root$unit" >"$work/talvex-agent.service"
  systemd-analyze verify --man=no "$work/talvex-agent.service" || fail "systemd-analyze verify refuses the agent's unit"
fi
zcat "$root/usr/share/man/man1/talvex-agent.1.gz" | grep -q 'password\\-file' || fail "the agent's man page lacks --password-file"
(cd "$scratch" && QT_QPA_PLATFORM=offscreen "$root/usr/bin/talvex-client" --version) | grep -q '^talvex-client ' ||
  fail "talvex-client --version"
bad=$(cd "$scratch" && QT_QPA_PLATFORM=offscreen "$root/usr/bin/talvex-client" --server "host:99999" 2>&1)
[ $? -eq 2 ] && grep -q -- '--server' <<<"$bad" || fail "talvex-client --server host:99999 gives '$bad'"
zcat "$root/usr/share/man/man1/talvex-client.1.gz" | grep -q 'log\\-file' || fail "the client's man page lacks --log-file"
zcat "$root/usr/share/man/man1/talvex-frame.1.gz" | grep -q 'catalog\\-import' || fail "the man page lacks catalog-import"

# Completion: the commands after the program name, the tables after catalog-export.
completion=$(bash -c '
  _init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
  _filedir() { :; }
  source "$1"
  COMP_WORDS=(talvex-frame catalog-ex); COMP_CWORD=1; _talvex_frame; echo "${COMPREPLY[*]}"
  COMP_WORDS=(talvex-frame catalog-export Para); COMP_CWORD=2; _talvex_frame; echo "${COMPREPLY[*]}"' _ \
  "$root/usr/share/bash-completion/completions/talvex-frame")
[ "$completion" = $'catalog-export\nParamProperty ParameterHint' ] || fail "completion gives '$completion'"

[ $failures -eq 0 ] || exit 1
echo "package checks passed"
