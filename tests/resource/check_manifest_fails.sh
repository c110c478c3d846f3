#!/bin/bash
# The manifest check fails on manifests that hold more than the program
# needs, or an assemblyIdentity that Windows would refuse, each the
# program's own manifest with one change, and passes on one with an
# assemblyIdentity of the form Windows requires. A stand-in wrestool
# hands check_manifest.sh each of them; a stand-in runner reads back the
# level that the program's own gives.
#   check_manifest_fails.sh MANIFEST
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
manifest=$1
[ -f "$manifest" ] || { echo "FAIL: no manifest $manifest"; exit 1; }
make_scratch
mkdir "$scratch/bin"
cat > "$scratch/bin/wrestool" <<'WRESTOOL'
#!/bin/sh
case $1 in
  -l) echo "--type=24 --name=1 --language=1033 [type=manifest offset=0x1 size=1000]" ;;
  *) cat "$MANIFEST" ;;
esac
WRESTOOL
chmod +x "$scratch/bin/wrestool"
: > "$scratch/osedition.exe"

identity='<assemblyIdentity type="win32" name="osedition" version="1.0.0.0" processorArchitecture="x86"/>'
# name|the line after which the change goes (a fixed string)|the line put
#   there|what the check must say in failing (nothing: it passes)
cases=(
  "a dependency on the common controls|</trustInfo>|<dependency><dependentAssembly><assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/></dependentAssembly></dependency>|elements other than the asInvoker request's (the first named): got '2 dependency'"
  "a supportedOS list|</trustInfo>|<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\"><application><supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/></application></compatibility>|got '3 compatibility'"
  "a DPI setting|</trustInfo>|<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings><dpiAware>true</dpiAware></windowsSettings></application>|got '3 application'"
  "an assemblyIdentity with a version of two numbers|manifestVersion=\"1.0\">|${identity/1.0.0.0/1.0}|without a version of four numbers: got '1'"
  "an assemblyIdentity without its type|manifestVersion=\"1.0\">|${identity/type=\"win32\" /}|not of type win32, or without a name: got '1'"
  "an assemblyIdentity of the Itanium's|manifestVersion=\"1.0\">|${identity/x86/ia64}|another processorArchitecture than x86, amd64 or *: got '1'"
  "an assemblyIdentity inside trustInfo|<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">|$identity|not right under assembly, or more than one: got '1 false'"
  "a second level, which asks for more|level=\"asInvoker\"|<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>|requestedExecutionLevel elements: got '2'"
  "an assemblyIdentity as Windows requires it|manifestVersion=\"1.0\">|$identity|"
)
made=0
for case in "${cases[@]}"; do
  IFS='|' read -r name after line must_say <<< "$case"
  variant=$scratch/$((++made)).manifest
  AFTER=$after LINE=$line awk 'index($0, ENVIRON["AFTER"]) { print; print ENVIRON["LINE"]; next } { print }' \
    "$manifest" > "$variant"
  if cmp -s "$manifest" "$variant"; then
    fail "$name: no line holds '$after' in $manifest"
    continue
  fi
  said=$(PATH=$scratch/bin:$PATH MANIFEST=$variant "$here/check_manifest.sh" probe.exe "$scratch/osedition.exe" \
           sh -c 'echo RunLevel=asInvoker UiAccess=0' 2>&1)
  judge "$name" $? "$said" "$must_say"
done
finish
