# The files of an install of mask13, one per line, relative to the prefix.
# Usage: expected_files APP_ID DOS(ON|OFF)
expected_files() {
  local app_id=$1 dos=$2 program size
  for program in envface litface depthface; do
    echo "bin/$program"
    echo "share/applications/$program.desktop"
    for size in 48 128 256; do
      echo "share/icons/hicolor/${size}x${size}/apps/$program.png"
    done
    echo "share/man/man6/$program.6.gz"
    echo "share/xscreensaver/config/$program.xml"
    echo "libexec/xscreensaver/$program"
  done
  echo "bin/facecap"
  echo "share/man/man1/facecap.1.gz"
  echo "share/metainfo/$app_id.metainfo.xml"
  if [[ $dos == ON ]]; then
    echo "share/mask13/dos/ENVFACE.COM"
    echo "share/mask13/dos/LITFACE.COM"
    echo "share/mask13/dos/DEPTHFAC.COM"
    echo "share/mask13/dos/README.txt"
    echo "share/mask13/dos/dosbox.conf"
  fi
  echo "share/doc/mask13/README.md"
  echo "share/doc/mask13/FIDELITY.md"
  echo "share/doc/mask13/copyright"
  echo "share/doc/mask13/changelog.gz"
  for page in bench building desktop dos facecap keys packages testing web windows; do
    echo "share/doc/mask13/docs/$page.md"
  done
}
