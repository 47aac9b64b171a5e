# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# A one-node Slurm cluster for tests, kept in one folder: munged, slurmctld and slurmd run as
# children of the calling shell, listen on the loopback interface only, and keep their keys,
# sockets, state and logs in the folder. Needs Debian's slurm-wlm and munge; no systemd, no
# cgroups (proctrack/linuxproc, task/none). Source this file, then:
#
#   slurm_node_start FOLDER   starts the three daemons and waits until the node takes jobs;
#                             returns 1 with the reason in slurm_node_failure if they cannot run,
#                             2 if a daemon listens beyond the loopback interface
#   slurm_cmd COMMAND...      runs a Slurm client command (sbatch, squeue...) against the node
#   slurm_node_stop           cancels every job, stops the daemons, ends any process left from
#                             them; returns 1 if something would not end
#
# slurm_node_cpus holds the node's CPU count once it runs.

slurm_node_dir=
slurm_node_pids=()
slurm_node_failure=
slurm_node_cpus=

slurm_cmd() { SLURM_CONF="$slurm_node_dir/slurm.conf" "$@"; }

# Two free TCP ports on the loopback interface.
_slurm_node_ports() {
  python3 - <<'EOF'
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))
EOF
}

# The last error line of a daemon's log, for the one-line reason of a skip.
_slurm_node_reason() {
  local log
  for log in "$@"; do
    [[ -s "$log" ]] || continue
    grep -E 'fatal|error' "$log" | grep -v -e 'state file' -e 'Trying backup' -e 'pmix' | tail -n 1
  done | tail -n 1
}

# Ports of the given daemons that listen anywhere but on the loopback interface.
_slurm_node_open_ports() {
  python3 - "$@" <<'EOF'
import sys
ports = {int(port) for port in sys.argv[1:]}
for table in ("/proc/net/tcp", "/proc/net/tcp6"):
    try:
        lines = open(table).read().splitlines()[1:]
    except OSError:
        continue
    for line in lines:
        local, state = line.split()[1], line.split()[3]
        address, port = local.rsplit(":", 1)
        # Addresses are in host byte order: 127.x.y.z ends in 7F; ::1 is the IPv6 loopback.
        loopback = address.endswith("7F") if len(address) == 8 else address == "0" * 24 + "01000000"
        if state == "0A" and int(port, 16) in ports and not loopback:
            print("%s:%d" % (address, int(port, 16)))
EOF
}

slurm_node_start() {
  slurm_node_dir=$1
  local dir=$1 host node ctld_port node_port
  mkdir -p "$dir"
  chmod 700 "$dir"
  mkdir -p "$dir/munge" "$dir/state" "$dir/spool" "$dir/log"
  chmod 700 "$dir/munge" "$dir/state" "$dir/spool" "$dir/log"
  host=$(hostname -s)
  # The node as slurmd sees it: CPUs, sockets, cores, threads and memory.
  node=$(slurmd -C 2>/dev/null | head -n 1 | sed -e 's/^NodeName=[^ ]* //')
  if [[ "$node" != CPUs=* ]]; then
    slurm_node_failure="slurmd -C cannot describe this machine"
    return 1
  fi
  slurm_node_cpus=$(sed -e 's/^CPUs=\([0-9]*\).*/\1/' <<<"$node")
  read -r ctld_port node_port < <(_slurm_node_ports)

  head -c 1024 /dev/urandom >"$dir/munge/munge.key"
  chmod 400 "$dir/munge/munge.key"
  cat >"$dir/slurm.conf" <<EOF
ClusterName=kestrovan-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MinJobAge=3600
NodeName=$host NodeAddr=127.0.0.1 $node State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF

  munged --foreground --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.socket" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/log/munged.log" \
    --seed-file="$dir/munge/munged.seed" >>"$dir/log/munged.out" 2>&1 &
  slurm_node_pids+=($!)
  local tries
  for tries in $(seq 100); do
    [[ -S "$dir/munge/munge.socket" ]] && break
    kill -0 "${slurm_node_pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -S "$dir/munge/munge.socket" ]]; then
    slurm_node_failure="munged did not start: $(tail -n 1 "$dir/log/munged.out" "$dir/log/munged.log" 2>/dev/null | grep -v '^==' | tail -n 1)"
    return 1
  fi
  SLURM_CONF="$dir/slurm.conf" slurmctld -D -i -f "$dir/slurm.conf" >>"$dir/log/slurmctld.out" 2>&1 &
  slurm_node_pids+=($!)
  SLURM_CONF="$dir/slurm.conf" slurmd -D -f "$dir/slurm.conf" >>"$dir/log/slurmd.out" 2>&1 &
  slurm_node_pids+=($!)

  local state=
  for tries in $(seq 120); do
    state=$(slurm_cmd sinfo -h -N -n "$host" -o %T 2>/dev/null || true)
    [[ "$state" == idle ]] && break
    local pid
    for pid in "${slurm_node_pids[@]}"; do
      if ! kill -0 "$pid" 2>/dev/null; then
        slurm_node_failure="a daemon ended at start: $(_slurm_node_reason "$dir"/log/*.log "$dir"/log/*.out)"
        return 1
      fi
    done
    sleep 0.5
  done
  if [[ "$state" != idle ]]; then
    slurm_node_failure="the node is '${state:-unknown}' after 60 s: $(_slurm_node_reason "$dir"/log/*.log)"
    return 1
  fi
  local open
  open=$(_slurm_node_open_ports "$ctld_port" "$node_port")
  if [[ -n "$open" ]]; then
    slurm_node_failure="a daemon listens beyond the loopback interface: $open"
    return 2
  fi
  return 0
}

# Processes tied to the node's folder: the daemons by their arguments, job steps and the jobs'
# own processes by the SLURM_CONF they inherit. Read without starting a process, so the search
# cannot find itself.
_slurm_node_processes() {
  local proc pid word found words
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
    found=
    { mapfile -d '' -t words <"$proc/cmdline"; } 2>/dev/null || continue
    for word in "${words[@]}"; do
      [[ "$word" == *"$slurm_node_dir/"* ]] && { found=1; break; }
    done
    if [[ -z "$found" ]]; then
      { mapfile -d '' -t words <"$proc/environ"; } 2>/dev/null || continue
      for word in "${words[@]}"; do
        [[ "$word" == "SLURM_CONF=$slurm_node_dir/slurm.conf" ]] && { found=1; break; }
      done
    fi
    [[ -n "$found" ]] && echo "$pid"
  done
}

slurm_node_stop() {
  [[ -n "$slurm_node_dir" ]] || return 0
  local pid tries left
  if [[ ${#slurm_node_pids[@]} -gt 0 ]]; then
    slurm_cmd scancel --quiet --user="$(id -un)" 2>/dev/null || true
    for pid in "${slurm_node_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for tries in $(seq 100); do
      left=
      for pid in "${slurm_node_pids[@]}"; do kill -0 "$pid" 2>/dev/null && left=1; done
      [[ -z "$left" ]] && break
      sleep 0.1
    done
    for pid in "${slurm_node_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    for pid in "${slurm_node_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  fi
  slurm_node_pids=()
  # Job steps and job processes outlive a killed slurmd: end them by their process ids.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=$(_slurm_node_processes)
    [[ -z "$left" ]] && return 0
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null || true
    sleep 0.2
  done
  echo "still running after the Slurm node stopped:" >&2
  for pid in $left; do
    echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
  done
  return 1
}
