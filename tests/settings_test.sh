#!/usr/bin/env bash
# Configuring refuses settings that are not of their form, with a message naming the setting.
set -uo pipefail
script=$1
status=0
check() { # expected-outcome message-part cmake-args...
  local want=$1 part=$2; shift 2
  out=$(cmake "$@" -P "$script" 2>&1); rc=$?
  if [ "$want" = ok ] && [ $rc -ne 0 ]; then echo "FAIL: $* refused: $out"; status=1; fi
  if [ "$want" = refused ] && { [ $rc -eq 0 ] || ! grep -q -- "$part" <<<"$out"; }; then
    echo "FAIL: $* accepted or unclear: $out"; status=1
  fi
}
hex64=0123456789abcdef0123456789abcdef0123456789abcdef0123456789ABCDEF
check ok "" -DZARN_SERVER_BASE_URL=https://git.vesk.internal -DZARN_INSTALLER_DIGEST=
check ok "" -DZARN_SERVER_BASE_URL=https://git.example.org:8443 -DZARN_INSTALLER_DIGEST=$hex64
check refused ZARN_SERVER_BASE_URL -DZARN_SERVER_BASE_URL=http://git.example.org
check refused ZARN_SERVER_BASE_URL -DZARN_SERVER_BASE_URL=https://git.example.org/
check refused ZARN_SERVER_BASE_URL -DZARN_SERVER_BASE_URL=https://
check refused ZARN_SERVER_BASE_URL '-DZARN_SERVER_BASE_URL=https://a";int x;"'
check refused ZARN_INSTALLER_DIGEST -DZARN_INSTALLER_DIGEST=abc
check refused ZARN_INSTALLER_DIGEST -DZARN_INSTALLER_DIGEST=${hex64}0
check refused ZARN_INSTALLER_DIGEST -DZARN_INSTALLER_DIGEST=${hex64%?}g
exit $status
