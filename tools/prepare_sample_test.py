#!/usr/bin/env python3
"""Tests of scripts/prepare-sample.sh: it makes only what is missing or stale.

prepare_sample_test.py --build <build folder> [unittest arguments]

Each test runs the set-up on a copy, never on sample/ itself: on a small tree of its own
(a manifest of five pictures, two of them not kept by the repository, and two data files),
or on a copy of the prepared sample. ffmpeg is replaced by a stand-in that writes a small
file (a PNG header of the size asked for, where a picture is asked for) and logs what it
was asked to make, so that a run costs no encoding; the drawing, cut-scene and packing
tools are the build's own.
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = None

# The set-up's scripts, copied to the same places in a tree of the test's own.
SCRIPTS = [
    "scripts/prepare-sample.sh",
    "scripts/make-sample-music.sh",
    "scripts/make-sample-cutscenes.sh",
    "tools/make-sample-sounds.sh",
]
TOOLS = ["make_sample_images", "make_sample_cutscene", "pack_archive"]

# The stand-in ffmpeg (bash starts faster than Python: the set-up asks for dozens of files).
FFMPEG = r'''#!/usr/bin/env bash
out=${!#}
printf '%s\n' "$out" >>"$FFMPEG_LOG"
size=1x1 previous=
for word in "$@"; do
  if [ "$previous" = -s ]; then size=$word; fi
  previous=$word
done
case "${out,,}" in
  *.png)
    header='\211PNG\r\n\032\n\0\0\0\015IHDR'
    for side in "${size%x*}" "${size#*x}"; do
      printf -v bytes '\\%03o\\%03o\\%03o\\%03o' $((side >> 24 & 255)) $((side >> 16 & 255)) $((side >> 8 & 255)) $((side & 255))
      header+=$bytes
    done
    printf "$header"'\0\0\0\0\0' >"$out" ;;
  *) printf 'made by the test'"'"'s ffmpeg\n' >"$out" ;;
esac
'''

MANIFEST = """# three kept by the repository, and two that are not (see .gitignore)
data/Art/Kept.png 24 16 opaque
data/Art/Still.png 16 16 opaque
data/Art/Gone.png 16 16 opaque
data/Art/Drawn.png 16 16 disc
data/Art/Drawn.jpg 16 8 opaque
"""


def snapshot(sample):
    """Every file below the sample folder but the stamps: its identity, time and size."""
    files = {}
    for folder, dirs, names in os.walk(sample):
        dirs[:] = [d for d in dirs if os.path.join(folder, d) != os.path.join(sample, ".prepared")]
        for name in names:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            files[os.path.relpath(path, sample)] = (st.st_ino, st.st_mtime_ns, st.st_size)
    return files


def changed(before, after):
    """The files made, remade or removed between two snapshots."""
    return {p for p in before.keys() | after.keys() if before.get(p) != after.get(p)}


class Tree:
    """A tree laid out like the repository's, with its own build folder of links to the
    build's tools, its own git repository (which decides which pictures are kept) and the
    stand-in ffmpeg first on the PATH."""

    def __init__(self, root):
        self.root = root
        self.build = os.path.join(root, "build")
        self.log = os.path.join(root, "ffmpeg.log")
        self.env = dict(os.environ, PATH=os.path.join(root, "bin") + os.pathsep + os.environ["PATH"],
                        FFMPEG_LOG=self.log)

    @staticmethod
    def create(root):
        tree = Tree(root)
        tree.write("bin/ffmpeg", FFMPEG, executable=True)
        os.makedirs(tree.build)
        for tool in TOOLS:
            os.symlink(os.path.join(BUILD, tool), os.path.join(tree.build, tool))
        for script in SCRIPTS:
            os.makedirs(os.path.dirname(tree.path(script)), exist_ok=True)
            shutil.copy2(os.path.join(REPO, script), tree.path(script))
        return tree

    def path(self, rel):
        return os.path.join(self.root, rel)

    def write(self, rel, text, executable=False, mode="w"):
        path = self.path(rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, mode) as f:
            f.write(text)
        if executable:
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def edit(self, rel, old, new):
        with open(self.path(rel)) as f:
            text = f.read()
        assert old in text, (rel, old)
        self.write(rel, text.replace(old, new))

    def replace_tool(self, tool, text):
        """Puts a script of the test's own in place of one of the build's tools."""
        os.remove(os.path.join(self.build, tool))
        self.write(os.path.join("build", tool), text, executable=True)

    def git_init(self):
        subprocess.run(["git", "init", "-q", self.root], check=True)

    def prepare(self):
        """Runs the set-up once; answers what it made (files below sample/) and what it asked
        ffmpeg for."""
        if os.path.exists(self.log):
            os.remove(self.log)
        before = snapshot(self.path("sample"))
        result = subprocess.run(["bash", self.path("scripts/prepare-sample.sh"), self.build], env=self.env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError("prepare-sample.sh failed:\n" + result.stdout + result.stderr)
        asked = []
        if os.path.exists(self.log):
            with open(self.log) as f:
                asked = f.read().split("\n")[:-1]
        return changed(before, snapshot(self.path("sample"))), asked


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class SmallTreeTest(unittest.TestCase):
    """The set-up on a small tree: a second run makes nothing, and each kind of change
    makes again what it made stale (and no more), after which the next run is quiet."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="prepare-sample-test-")
        base = Tree.create(os.path.join(cls.tmp, "base"))
        base.write("tools/content_art/small.txt", MANIFEST)
        base.write(".gitignore", "/sample/data/Art/Drawn*\n")
        base.write("sample/properties.ini", "[Settings]\r\nArchiveKey=Small-Key\r\n")
        base.write("sample/data/labels.txt", "HELLO=hello\n")
        base.write("sample/data_i18n/EN/labels.txt", "HELLO=hello\n")
        base.git_init()
        cls.first_run, _ = base.prepare()
        cls.base = base.root

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def fresh_tree(self, name):
        root = os.path.join(self.tmp, name)
        shutil.copytree(self.base, root, symlinks=True)
        return Tree(root)

    def first_made_below(self, folder, leave_out=()):
        """Every file of the first run below a folder of sample/."""
        return {p for p in self.first_run if p.startswith(folder + "/") and not p.endswith(tuple(leave_out))}

    def test_the_first_run_makes_everything(self):
        for rel in ["data/Art/Kept.png", "data/Art/Drawn.png", "data/Art/Drawn.jpg", "data.pak",
                    "data/sfx/bell.ogg", "data/music/menu_pad.ogg", "data/Videos/M_Enter.mp4",
                    "data/Cutscenes/Credits.cutscene", "data/Cutscenes/AtticSlides/AtticSlides.cutscene",
                    "data/font/KozGoPro-Heavy.ttf"]:
            self.assertIn(rel, self.first_run)
        self.assertEqual(png_size(os.path.join(self.base, "sample/data/Art/Kept.png")), (24, 16))

    def test_each_change_makes_again_what_it_made_stale(self):
        manifest = "tools/content_art/small.txt"
        # A drawing tool rebuilt (which draws the same), and a cut-scene tool that writes
        # other bytes.
        drawing_tool = "#!/bin/sh\n# rebuilt\nexec %s \"$@\"\n" % os.path.join(BUILD, "make_sample_images")
        cutscene_tool = "#!/bin/sh\n%s \"$@\" && printf x >>\"$2\"\n" % os.path.join(BUILD, "make_sample_cutscene")

        def forget_drawing(tree, rel):
            # The record's digest of a picture as another drawing tool drew it.
            record = tree.path("sample/.prepared/placeholder-art")
            with open(record) as f:
                lines = f.read().splitlines()
            self.assertIn(" sample/" + rel, "\n".join(lines))
            tree.write(record, "".join("0000000000000000 sample/%s\n" % rel if line.endswith(" sample/" + rel)
                                       else line + "\n" for line in lines))

        # (what changes, the changes, the files made again). Changes whose made files do not
        # overlap share a run; data.pak is packed again whenever a packed file changed.
        cases = [
            ("nothing", [], set()),
            ("manifest lines", [
                lambda tree: tree.edit(manifest, "Kept.png 24 16", "Kept.png 24 20"),  # a kept picture's size
                lambda tree: tree.edit(manifest, "Still.png 16 16 opaque", "Still.png 16 16 ring"),  # its shape
                lambda tree: tree.edit(manifest, "Drawn.png 16 16 disc", "Drawn.png 16 16 ring"),  # one not kept
                lambda tree: tree.write("tools/content_art/more.txt", "data/Art/New.png 8 8 disc\n"),
            ], {"data/Art/Kept.png", "data/Art/Drawn.png", "data/Art/New.png", "data.pak"}),
            ("a changed drawing of a picture not kept; the drawing tool rebuilt; the cut-scene tool", [
                lambda tree: forget_drawing(tree, "data/Art/Drawn.jpg"),
                lambda tree: tree.replace_tool("make_sample_images", drawing_tool),
                lambda tree: tree.replace_tool("make_sample_cutscene", cutscene_tool),
            ], {"data/Art/Drawn.jpg", "data/Cutscenes/Credits.cutscene",
                "data/Cutscenes/AtticSlides/AtticSlides.cutscene", "data.pak"}),
            ("files deleted or emptied", [
                lambda tree: os.remove(tree.path("sample/data/Art/Gone.png")),
                lambda tree: tree.write("sample/data/Art/Drawn.png", ""),
                lambda tree: os.remove(tree.path("sample/data/music/study_pulse.ogg")),
                lambda tree: os.remove(tree.path("sample/data/sfx/tick.ogg")),
                lambda tree: os.remove(tree.path("sample/data/Videos/M_Enter.mp4")),
                lambda tree: os.remove(tree.path("sample/data/Cutscenes/Credits.cutscene")),
            ], {"data/Art/Gone.png", "data/Art/Drawn.png", "data/music/study_pulse.ogg", "data/sfx/tick.ogg",
                "data/Videos/M_Enter.mp4", "data/Cutscenes/Credits.cutscene", "data.pak"}),
            ("the music, sounds and cut-scene scripts", [
                lambda tree: tree.write("scripts/make-sample-music.sh", "# changed\n", mode="a"),
                lambda tree: tree.write("tools/make-sample-sounds.sh", "# changed\n", mode="a"),
                lambda tree: tree.write("scripts/make-sample-cutscenes.sh", "# changed\n", mode="a"),
            ], self.first_made_below("data/music") | self.first_made_below("data/sfx") |
               self.first_made_below("data/Cutscenes", leave_out=[".cutscene"]) |
               self.first_made_below("data/Videos") | {"data.pak"}),
            ("a packed data file", [lambda tree: tree.edit("sample/data_i18n/EN/labels.txt", "hello", "HeLLo")],
             {"data.pak"}),
            ("the archive key", [lambda tree: tree.edit("sample/properties.ini", "Small-Key", "Other-Key")],
             {"data.pak"}),
            ("the archive deleted", [lambda tree: os.remove(tree.path("sample/data.pak"))], {"data.pak"}),
            ("the archive replaced", [lambda tree: tree.write("sample/data.pak", "not an archive")], {"data.pak"}),
        ]
        self.assertGreater(len(self.first_made_below("data/Videos")), 10)
        with open(os.path.join(self.base, "sample/data.pak"), "rb") as f:
            archive = f.read()
        for number, (what, changes, expected) in enumerate(cases):
            with self.subTest(what):
                tree = self.fresh_tree("case%d" % number)
                for change in changes:
                    change(tree)
                made, asked = tree.prepare()
                self.assertEqual(made, expected)
                if not expected:
                    self.assertEqual(asked, [])
                if what in ("a packed data file", "the archive key"):
                    with open(tree.path("sample/data.pak"), "rb") as f:
                        self.assertNotEqual(f.read(), archive)
                if what == "manifest lines":
                    self.assertEqual(png_size(tree.path("sample/data/Art/Kept.png")), (24, 20))
                if 0 < number < 5:  # once made again, nothing is stale
                    self.assertEqual(tree.prepare(), (set(), []), "a second run after the change")


class PreparedSampleTest(unittest.TestCase):
    """The set-up run again on a copy of the prepared sample (with its manifests, its
    .gitignore and its stamps) makes nothing and asks ffmpeg for nothing."""

    def test_a_second_run_makes_nothing(self):
        if not os.path.exists(os.path.join(REPO, "sample/.prepared/pack")):
            self.fail("the sample is not prepared: run scripts/prepare-sample.sh (CTest's prepare_sample) first")
        with tempfile.TemporaryDirectory(prefix="prepare-sample-test-") as tmp:
            tree = Tree.create(os.path.join(tmp, "copy"))
            shutil.copytree(os.path.join(REPO, "sample"), tree.path("sample"), symlinks=True)
            shutil.copytree(os.path.join(REPO, "tools/content_art"), tree.path("tools/content_art"))
            shutil.copy2(os.path.join(REPO, ".gitignore"), tree.path(".gitignore"))
            tree.git_init()
            made, asked = tree.prepare()
            self.assertEqual((made, asked), (set(), []))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest)
