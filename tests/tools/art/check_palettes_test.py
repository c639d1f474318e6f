"""The palette check: its colour difference, and that it fails on the faults it
is there to catch (the shipped palettes pass it as ctest art.Palettes)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
SCRIPT = os.path.join(ROOT, "tools", "art", "check_palettes.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import check_palettes  # noqa: E402


class Ciede2000(unittest.TestCase):
    def test_published_pairs(self):
        # Pairs and differences from Sharma, Wu and Dalal (2005), the formula's
        # reference data: hue, chroma and lightness terms, and the blue rotation.
        pairs = [
            ((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
            ((50.0, 3.1571, -77.2803), (50.0, 0.0, -82.7485), 2.8615),
            ((50.0, 0.0, 0.0), (50.0, -1.0, 2.0), 2.3669),
            ((50.0, 2.5, 0.0), (73.0, 25.0, -18.0), 27.1492),
            ((50.0, 2.5, 0.0), (61.0, -5.0, 29.0), 22.8977),
            ((50.0, 2.5, 0.0), (56.0, -27.0, -3.0), 31.9030),
            ((50.0, 2.5, 0.0), (58.0, 24.0, 15.0), 19.4535),
            ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
        ]
        for a, b, want in pairs:
            with self.subTest(a=a, b=b):
                self.assertAlmostEqual(check_palettes.ciede2000(a, b), want, places=4)
                self.assertAlmostEqual(check_palettes.ciede2000(b, a), want, places=4)


class Check(unittest.TestCase):
    """Runs the check on the shipped art with one colour changed."""

    def setUp(self):
        base = os.environ.get("ONDRIX_TEST_TMP") or tempfile.gettempdir()
        self.data = os.path.join(base, "art-palettes", self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.data, ignore_errors=True)
        os.makedirs(os.path.join(self.data, "art"))
        with open(os.path.join(ROOT, "data", "art", "Colors.svg"), encoding="utf-8") as f:
            self.svg = f.read()
        self.palettes = check_palettes.read_palettes(os.path.join(ROOT, "data"))

    def run_with(self, palette, value, colour):
        old = self.palettes[palette][value - 1]
        start = self.svg.index('<g id="frame%d">' % (palette + 1))
        end = self.svg.index("</g>\n", start)
        frame = self.svg[start:end]
        self.assertEqual(frame.count('fill="%s"' % old), 1, "the fixture needs a unique colour")
        svg = self.svg[:start] + frame.replace('fill="%s"' % old, 'fill="%s"' % colour) + \
            self.svg[end:]
        with open(os.path.join(self.data, "art", "Colors.svg"), "w", encoding="utf-8") as f:
            f.write(svg)
        return subprocess.run([sys.executable, SCRIPT, "--data-dir", self.data],
                              capture_output=True, text=True)

    def test_each_fault_fails_and_is_named(self):
        cases = [
            # The default palette's old star, a gold a shade off its 3.
            (0, 10, "#f1c130", "palette 0 normal: star #f1c130"),
            # An olive grey far from every default number in normal vision,
            # and next to the red 1 under protan vision.
            (0, 10, "#777755", "palette 0 protan: star #777755"),
            # The earth palette's old night star: far from every number, but
            # the explosion's bright square washed with it is near black.
            (5, 10, "#1c1838", "palette 5: star #1c1838 is dark"),
            # The colour-blind palette's 2 turned a blue next to its 1.
            (1, 2, "#0a4d92", "palette 1 normal: values 1 and 2"),
        ]
        for palette, value, colour, named in cases:
            with self.subTest(colour=colour):
                run = self.run_with(palette, value, colour)
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertIn(named, run.stdout.split("FAIL:")[-1])
        # The protan case is a fault of simulated vision only.
        failed = self.run_with(0, 10, "#777755").stdout.split("FAIL:")[-1]
        self.assertNotIn("palette 0 normal", failed)

    def test_a_star_moved_to_another_far_colour_passes(self):
        run = self.run_with(5, 10, "#eeeeff")
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn("ok:", run.stdout)


if __name__ == "__main__":
    unittest.main()
