# Source this file, then call services_start; services_stop runs at exit.
# Starts the real services the tests use: cupsd with two PDF queues (VistelPDF,
# and VistelBins with paper bins) and an SMTP sink on 127.0.0.1. Exports the
# VISTEL_TEST_* variables the tests read. Services already running are used
# as they are and left running.

VISTEL_SERVICES_PIDS=()
VISTEL_SERVICE_ROOT=${VISTEL_SERVICE_ROOT:-/tmp/vistel-services}

_vistel_sudo() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

_vistel_cups_running() {
  lpstat -r 2>/dev/null | grep -q 'is running'
}

_vistel_pdf_queue() { # QUEUE OUTDIR [PPD]
  local queue=$1 out=$2 ppd=${3:-/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd}
  mkdir -p "$out"
  chmod 0777 "$out"
  local conf=/etc/cups/cups-pdf-$queue.conf
  _vistel_sudo sh -c "sed -e '/^#*Out /d' -e '/^#*AnonDirName /d' -e '/^#*Label /d' -e '/^#*UserUMask /d' /etc/cups/cups-pdf.conf > '$conf' && printf 'Out %s\nAnonDirName %s\nLabel 2\nUserUMask 0022\n' '$out' '$out' >> '$conf'"
  _vistel_sudo lpadmin -p "$queue" -v "cups-pdf:/$queue" -P "$ppd" \
    -o TitlePref-default=1 -o pdftops-renderer-default=pdftocairo -E
}

services_start() {
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  mkdir -p "$VISTEL_SERVICE_ROOT"

  if ! _vistel_cups_running; then
    # Started directly (not through a function) so that $! is cupsd itself, or
    # sudo, which passes our SIGTERM on.
    if [[ $(id -u) -eq 0 ]]; then /usr/sbin/cupsd -f & else sudo /usr/sbin/cupsd -f & fi
    VISTEL_SERVICES_PIDS+=($!)
    for _ in $(seq 1 100); do _vistel_cups_running && break; sleep 0.1; done
  fi
  if _vistel_cups_running; then
    _vistel_pdf_queue VistelPDF "$VISTEL_SERVICE_ROOT/pdf"
    local ppd="$here/../../shared/ci/pdf-printer-with-bins.ppd"
    if [[ -f $ppd ]]; then
      _vistel_pdf_queue VistelBins "$VISTEL_SERVICE_ROOT/bins" "$ppd"
      export VISTEL_TEST_PRINTER_BINS=VistelBins
      export VISTEL_TEST_BINS_DIR="$VISTEL_SERVICE_ROOT/bins"
    fi
    export VISTEL_TEST_PRINTER=VistelPDF
    export VISTEL_TEST_PDF_DIR="$VISTEL_SERVICE_ROOT/pdf"
  else
    echo "services: cupsd did not start; printer tests will skip" >&2
  fi

  local port=8025
  while ! /usr/bin/python3 -c "import socket,sys; s=socket.socket(); s.bind(('127.0.0.1',$port))" 2>/dev/null; do
    port=$((port + 1))
  done
  # The sink makes new/, cur/ and tmp/ only for a folder it creates itself.
  mkdir -p "$VISTEL_SERVICE_ROOT"/maildir/{new,cur,tmp}
  /usr/bin/python3 -m aiosmtpd -n -l "127.0.0.1:$port" -c aiosmtpd.handlers.Mailbox "$VISTEL_SERVICE_ROOT/maildir" &
  VISTEL_SERVICES_PIDS+=($!)
  for _ in $(seq 1 50); do
    /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1',$port),1)" 2>/dev/null && break
    sleep 0.1
  done
  export VISTEL_TEST_SMTP="smtp://127.0.0.1:$port"
  export VISTEL_TEST_MAILDIR="$VISTEL_SERVICE_ROOT/maildir"
  trap services_stop EXIT
}

# Stops only what services_start started. Never fails: a service that ends on
# SIGTERM makes wait return 143, which must not become the caller's status.
services_stop() {
  local pid
  for pid in "${VISTEL_SERVICES_PIDS[@]}"; do
    _vistel_sudo kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  VISTEL_SERVICES_PIDS=()
  return 0
}
