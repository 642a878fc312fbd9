#!/usr/bin/env python3
"""Converts every file under a folder from one format to another on a
dask.distributed cluster, one task per file, with the koriva package.

    convert_folder.py SRC DST --from UNICODE --to MALTRANS [--scheduler tcp://HOST:8786 | --scheduler-file FILE]
                      [--set nemeth=TRUE]

DST mirrors SRC's tree.  Files hold what the koriva tool reads and writes
(UTF-8 for UNICODE, ISO15919 and COLLCODE; bytes for the others), and each is
converted in pieces, so a file of any size fits in a worker's memory.  With
--scheduler (or --scheduler-file, as dask-scheduler writes it) the tasks go
to that cluster: every worker needs the koriva package installed and SRC and
DST at the same paths (a shared file system).
Without it a LocalCluster of --workers processes on this machine does the
work.  Prints one line per worker and a total; exits 1 if a file failed.
"""
import argparse
import os
import sys
from collections import Counter

from dask.distributed import Client, LocalCluster, as_completed, get_worker


def convert_one(src, dst, from_, to, options):
    """One task: converts file `src` into `dst`; returns (src, bytes read, characters lost, worker address)."""
    import koriva

    os.makedirs(os.path.dirname(dst) or ".", exist_ok=True)
    lost = koriva.convert_file(src, dst, from_, to, **options)
    return src, os.path.getsize(src), lost.count, get_worker().address


def files_under(folder):
    for directory, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            yield os.path.relpath(os.path.join(directory, name), folder)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("src", help="folder of files to convert")
    parser.add_argument("dst", help="folder for the converted files (made as needed)")
    parser.add_argument("--from", dest="from_", required=True, help="format of the files in SRC")
    parser.add_argument("--to", required=True, help="format to write into DST")
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE",
                        help="a conversion option, as koriva.convert takes it (nemeth=TRUE, language=MARATHI)")
    parser.add_argument("--scheduler", help="address of a running scheduler (default: a LocalCluster)")
    parser.add_argument("--scheduler-file", help="the scheduler's address file (dask-scheduler --scheduler-file)")
    parser.add_argument("--workers", type=int, default=2, help="worker processes of the LocalCluster (default 2)")
    args = parser.parse_args(argv)
    options = dict(item.split("=", 1) for item in args.set)
    src, dst = os.path.abspath(args.src), os.path.abspath(args.dst)
    names = list(files_under(src))

    cluster = None
    if args.scheduler_file:
        client = Client(scheduler_file=args.scheduler_file)
    elif args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=2, dashboard_address=None)
        client = Client(cluster)
    with client:
        futures = client.map(convert_one, [os.path.join(src, n) for n in names], [os.path.join(dst, n) for n in names],
                             from_=args.from_, to=args.to, options=options)
        per_worker, total_bytes, total_lost, failed = Counter(), 0, 0, 0
        for future in as_completed(futures):
            try:
                _, size, lost, worker = future.result()
            except Exception as e:  # a failed file is reported, the others go on
                failed += 1
                print("failed: %s" % e, file=sys.stderr)
                continue
            per_worker[worker] += 1
            total_bytes += size
            total_lost += lost
    if cluster is not None:
        cluster.close()
    for worker, count in sorted(per_worker.items()):
        print("%s: %d files" % (worker, count))
    print("converted %d files (%d bytes), %d characters lost, %d failed"
          % (sum(per_worker.values()), total_bytes, total_lost, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
