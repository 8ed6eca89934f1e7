"""Shared by the stock, list and hand-off tests: a test case that runs Main on its own
installation, with its reader open, and ends it the user's way."""

import unittest


class MainRunTest(unittest.TestCase):
    """Subclasses make self.inst (an orve2e.Installation), fill it, then call run_main()."""

    inst = None
    main = None

    def run_main(self):
        self.main = self.inst.start_main()
        self.inst.wait_reader_open(self.main)

    def tearDown(self):
        try:
            if self.main is not None and self.main.poll() is None:
                self.inst.quit_main(self.main)
        finally:
            if self.inst is not None:
                self.inst.close()
