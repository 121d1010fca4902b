# One language per run. The sample kit installed with /lang=en and checked
# with /check /lang=en says every line of its own in English, as
# languages/english*.stdout hold them, and in ASCII (the banner is the
# vendor's text); a kit whose Language=auto speaks Chinese under
# LC_ALL=zh_CN.UTF-8 and English under LC_ALL=en_US.UTF-8, where Wine's
# interface language follows the Unix locale (the stand-in program reads it
# back); a packing failure in each language names its cause. /check in
# Chinese is the case check-sample-kit. Both exes where the machine runs
# them. Sourced by run.sh, which provides runnable_presets, make_locales and
# in_locale; LINKSETUP_E2E_OUT=DIR keeps the outputs there.

# The sample Keil at C:\Keil_v5, in the uninstall list.
sample_keil() {
  rm -rf "$drive_c/Keil_v5" && cp -r "$top/kit/sample/Keil_v5" "$drive_c/"
  wine64_exe regedit /S "$(win_path "$top/kit/sample/registry.reg")" >/dev/null 2>&1
}

# The output's lines but the banner's (the print sections of the sample
# script), as bytes: what the program itself said.
own_lines() {
  awk '/\[PRINTF_BEGIN\]/{inside=1; next} /\[PRINTF_END\]/{inside=0; next} inside' \
    "$top/kit/CFG/Link_Info.ini" | tr -d '\r' >"$scratch/banner.lines"
  tr -d '\r' <"$1" | grep -vxF -f "$scratch/banner.lines"
}

# Compares a run's output with its expectation, then checks that the
# program's own bytes are ASCII.
english_as_expected() {
  local what="$1" got="$2" expected="$here/checks/languages/$3"
  [ -n "${LINKSETUP_E2E_OUT:-}" ] && cp "$got" "$LINKSETUP_E2E_OUT/languages-$3"
  cmp -s "$expected" "$got" || {
    echo "    $what: the output differs from $3:"; diff <(tr -d '\r' <"$expected") <(tr -d '\r' <"$got") | sed 's/^/      /'
    return 1
  }
  if own_lines "$got" | LC_ALL=C grep -q '[^ -~]'; then
    echo "    $what: bytes beyond ASCII in the program's own lines:"
    own_lines "$got" | LC_ALL=C grep '[^ -~]' | sed 's/^/      /'
    return 1
  fi
}

check_main() {
  local failed=0 preset exe rc
  make_locales || return 1
  local out="$scratch/languages.out" kit="$drive_c/kit"
  # "安装记录:" (installation records) in GBK: the Chinese report.
  local chinese_records
  chinese_records="$(printf 'Keil安装记录:' | iconv -f UTF-8 -t GBK)"
  for preset in $(runnable_presets); do
    exe="$top/build/$preset/LinkSetup.exe"
    rm -rf "$kit" && mkdir -p "$kit/DLL" && cp -r "$top/kit/CFG" "$kit/" &&
      cp "$top/kit/sample/DLL/"* "$kit/DLL/" && cp "$exe" "$kit/LinkSetup.exe"

    # /lang=en: the install and /check, in English.
    sample_keil
    (cd "$kit" && in_locale zh_CN.UTF-8 wine_preset "$preset" LinkSetup.exe /S /lang=en </dev/null >"$out" 2>"$out.err") ||
      { echo "    $preset: /S /lang=en exited $?"; failed=1; }
    english_as_expected "$preset: /S /lang=en" "$out" english.stdout || failed=1
    sample_keil
    (cd "$kit" && in_locale zh_CN.UTF-8 wine_preset "$preset" LinkSetup.exe /check /LANG=EN </dev/null >"$out" 2>"$out.err")
    rc=$?
    [ "$rc" = 0 ] || { echo "    $preset: /check /lang=en exited $rc"; failed=1; }
    english_as_expected "$preset: /check /lang=en" "$out" english-check.stdout || failed=1

    # Language=auto follows the interface language.
    { printf '[KIT_BEGIN]\r\nLanguage=auto\r\n[KIT_END]\r\n'; cat "$top/kit/CFG/Link_Info.ini"; } >"$kit/CFG/Link_Info.ini"
    local locale ui said
    for locale in zh_CN en_US; do
      ui="$(in_locale "$locale.UTF-8" wine64_exe "$top/build/windows-x64/stand_in.exe" /uilang 2>/dev/null | tr -d '\r')"
      sample_keil
      (cd "$kit" && in_locale "$locale.UTF-8" wine_preset "$preset" LinkSetup.exe /S </dev/null >"$out" 2>"$out.err") ||
        { echo "    $preset: Language=auto under $locale exited $?"; failed=1; }
      case "$locale:$ui" in
        zh_CN:0804) said="$chinese_records" ;;
        en_US:0409) said='Keil installation records:' ;;
        *) echo "    $preset: under $locale.UTF-8 the interface language is $ui, not the locale's"; failed=1; continue ;;
      esac
      grep -qF "$said" "$out" || { echo "    $preset: Language=auto under $locale did not speak its language:";
                                   sed 's/^/      /' "$out" | iconv -f GBK -t UTF-8 -c; failed=1; }
    done
    cp -r "$top/kit/CFG/." "$kit/CFG/"

    # A one-file kit that cannot be written: a file stands where its folder
    # would be (a missing folder is made).
    rm -rf "$drive_c/nowhere" && printf 'a file' >"$drive_c/nowhere"
    local chinese english
    chinese="$(printf '单文件安装包生成失败:无法写入C:\\nowhere\\Setup.exe: 文件夹不存在\r\n' | iconv -f UTF-8 -t GBK)"
    english=$'Making the one-file kit failed: C:\\nowhere\\Setup.exe cannot be written: the folder does not exist\r'
    (cd "$kit" && in_locale en_US.UTF-8 wine_preset "$preset" LinkSetup.exe '/pack=C:\nowhere\Setup.exe' </dev/null >"$out" 2>"$out.err")
    rc=$?
    [ "$rc" = 1 ] && [ "$(cat "$out")" = "$chinese" ] ||
      { echo "    $preset: /pack into a missing folder (exit $rc):"; iconv -f GBK -t UTF-8 -c "$out" | sed 's/^/      /'; failed=1; }
    (cd "$kit" && in_locale zh_CN.UTF-8 wine_preset "$preset" LinkSetup.exe '/pack=C:\nowhere\Setup.exe' /lang=en </dev/null >"$out" 2>"$out.err")
    rc=$?
    [ "$rc" = 1 ] && [ "$(cat "$out")" = "$english" ] ||
      { echo "    $preset: /pack /lang=en into a missing folder (exit $rc):"; sed 's/^/      /' "$out"; failed=1; }

    rm -rf "$drive_c/Keil_v5" "$kit" "$drive_c/nowhere"
    [ "$failed" = 0 ] && echo "    $preset: /lang=en, Language=auto under zh_CN and en_US, a packing failure in each language"
  done
  return $failed
}
