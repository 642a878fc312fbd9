"""examples/dask/convert_folder.py on a real cluster: a dask-scheduler and
two dask-worker processes on the loopback interface convert a few hundred
corpus slices; every output equals the koriva tool's (`koriva convert --from
F --to T < in`).  Also the LocalCluster that the program makes when no
scheduler is named."""
import json
import os
import subprocess
import sys
import time

import pytest

from conftest import ROOT

PROGRAM = os.path.join(ROOT, "examples", "dask", "convert_folder.py")


def corpus_slices(lines, folder, files, lines_per_file):
    """`files` slices of the corpus lines, spread over three subfolders."""
    names = []
    for i in range(files):
        name = os.path.join("part%d" % (i % 3), "slice%03d.txt" % i)
        os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
        start = i * lines_per_file % max(1, len(lines) - lines_per_file)
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write("\n".join(lines[start:start + lines_per_file]) + "\n")
        names.append(name)
    return names


def check_against_tool(tool, src, dst, names, from_, to):
    for name in names:
        with open(os.path.join(src, name), "rb") as f:
            want = tool("convert", "--from", from_, "--to", to, input=f.read())
        with open(os.path.join(dst, name), "rb") as f:
            assert f.read() == want, name


@pytest.fixture
def cluster(tmp_path):
    """A scheduler and two workers, each its own process, on 127.0.0.1; yields the scheduler's address."""
    scheduler_file = tmp_path / "scheduler.json"
    common = ["--no-dashboard"]
    processes = [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                   "--port", "0", "--scheduler-file", str(scheduler_file)] + common,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    try:
        deadline = time.monotonic() + 60
        while not scheduler_file.exists() and time.monotonic() < deadline:
            assert processes[0].poll() is None, "dask-scheduler exited"
            time.sleep(0.1)
        address = json.loads(scheduler_file.read_text())["address"]
        for n in range(2):
            processes.append(subprocess.Popen(
                [sys.executable, "-m", "distributed.cli.dask_worker", address, "--host", "127.0.0.1", "--nthreads", "2",
                 "--nworkers", "1", "--name", "worker%d" % n, "--local-directory", str(tmp_path / ("w%d" % n))]
                + common, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        from dask.distributed import Client
        with Client(address, timeout=60) as client:
            client.wait_for_workers(2, timeout=60)
        yield address
    finally:
        for p in reversed(processes):
            p.terminate()
        for p in reversed(processes):
            try:
                p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()


def run_program(*args):
    done = subprocess.run([sys.executable, PROGRAM, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=600)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_a_scheduler_and_two_workers_convert_a_folder_as_the_tool_does(cluster, corpus_lines, tool, tmp_path):
    src, dst = str(tmp_path / "src"), str(tmp_path / "dst")
    names = corpus_slices(corpus_lines, src, 300, 60)
    out = run_program(src, dst, "--from", "UNICODE", "--to", "MALTRANS", "--scheduler", cluster)
    assert "converted 300 files" in out and "0 failed" in out, out
    workers = [line for line in out.splitlines() if line.startswith("tcp://127.0.0.1:")]
    assert len(workers) == 2, out  # both workers took files
    check_against_tool(tool, src, dst, names, "UNICODE", "MALTRANS")


def test_without_a_scheduler_a_local_cluster_does_the_work(corpus_lines, tool, tmp_path):
    src, dst = str(tmp_path / "src"), str(tmp_path / "dst")
    names = corpus_slices(corpus_lines, src, 12, 40)
    out = run_program(src, dst, "--from", "UTF-8", "--to", "ISO15919", "--workers", "2")
    assert "converted 12 files" in out and "0 failed" in out, out
    check_against_tool(tool, src, dst, names, "UTF-8", "ISO15919")
