"""Runs the examples of README.md's sections "From Python", "From SQLite"
and "On a cluster": ```pycon blocks as doctests, ```sh blocks with bash,
each compared with the ```output block that follows it, if any.

A section's blocks run in order in a fresh folder that holds links to the
tree's build/, python/ and examples/, with HOME there too and this Python
first on PATH.  Two changes make the cluster commands fit one machine: the
shared folder /shared is a folder of that one (holding the corpus/ of the
section's first example), and the scheduler and workers listen on the
loopback interface only, on a free port.  Processes a block starts in the
background are ended when it is done."""
import doctest
import os
import re
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD, ROOT

SECTIONS = ["From Python", "From SQLite", "On a cluster"]


def blocks(section):
    """(info string, text) of the fenced blocks of a README section."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    body = re.search(r"^## %s\n(.*?)(?=^## )" % re.escape(section), readme, re.S | re.M)
    assert body, "README.md has no section %r" % section
    return re.findall(r"^```(\w+)\n(.*?)^```\n", body.group(1), re.S | re.M)


def fit_one_machine(script, work):
    script = script.replace("/shared", os.path.join(work, "shared"))
    script = script.replace("distributed.cli.dask_scheduler",
                            "distributed.cli.dask_scheduler --host 127.0.0.1 --port 0 --no-dashboard")
    return script.replace("distributed.cli.dask_worker", "distributed.cli.dask_worker --host 127.0.0.1 --no-dashboard")


@pytest.mark.parametrize("section", SECTIONS)
def test_readme_examples(section, tmp_path, monkeypatch):
    work = str(tmp_path)
    for name, target in (("build", BUILD), ("python", os.path.join(ROOT, "python")),
                         ("examples", os.path.join(ROOT, "examples"))):
        os.symlink(target, os.path.join(work, name))
    env = dict(os.environ, HOME=work, PATH=os.path.dirname(sys.executable) + os.pathsep + os.environ["PATH"])
    monkeypatch.chdir(work)
    found = blocks(section)
    assert found, section
    globs = {}
    for i, (kind, text) in enumerate(found):
        if kind == "pycon":
            test = doctest.DocTestParser().get_doctest(text, globs, section, "README.md", 0)
            runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
            runner.run(test, out=lambda s: pytest.fail("README %s:\n%s" % (section, s)), clear_globs=False)
            globs = test.globs  # the next block sees this one's names
        elif kind == "sh":
            if os.path.isdir(os.path.join(work, "corpus")) and not os.path.isdir(os.path.join(work, "shared")):
                shutil.copytree(os.path.join(work, "corpus"), os.path.join(work, "shared", "corpus"))
            script = "set -euo pipefail\ntrap 'kill $(jobs -p) 2>/dev/null || true' EXIT\n"
            script += fit_one_machine(text, work)
            done = subprocess.run(["bash", "-c", script], cwd=work, env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, timeout=600)
            assert done.returncode == 0, "README %s block %d failed:\n%s%s" % (section, i, done.stdout, done.stderr)
            if i + 1 < len(found) and found[i + 1][0] == "output":
                assert done.stdout == found[i + 1][1], "README %s block %d" % (section, i)
        else:
            assert kind == "output", "README %s: a ```%s block is not run by this test" % (section, kind)
