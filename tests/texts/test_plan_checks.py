#!/usr/bin/env python3
"""What choose_texts.py refuses in a reading plan, and with which day and
reason: openings that leave the reader asking who or what came before, an
unnamed speaker, a verse or a saying on two days, a comma without its blank;
and how an override in the plan lifts a refusal; what it refuses when the
plan is held against another year's: a verse on the same day in both years,
more than one text in ten that the years share.  The plans and the Bible
here are small fixtures, so the test needs nothing beside the project.

    python3 tests/texts/test_plan_checks.py
"""

import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "viewer", "texts"))
import choose_texts  # noqa: E402

BOOKS = [
    ("19", "OT", "Žalmy", "150", "Žalm"),
    ("20", "OT", "Přísloví", "31", "Přísl"),
    ("40", "NT", "Matouš", "28", "Mat"),
    ("41", "NT", "Marek", "16", "Mar"),
]
VERSES = [
    ("19", "1", "1", "Nebo Hospodin zná cestu spravedlivých, ale cesta bezbožných zahyne."),
    ("19", "1", "2", "Ti, kteříž doufají v Hospodina, jsou jako hora Sion."),
    ("19", "1", "3", "On dává sníh jako vlnu, jíní jako popel rozsypuje."),
    ("19", "1", "4", "Řekl jim: Pojďte a vizte skutky Boží."),
    ("19", "1", "5", "Řekl David: Hospodin jest pastýř můj, nebudu míti nedostatku."),
    ("19", "1", "6", "Požehnej, duše má, Hospodinu,a nezapomínej na dobrodiní jeho."),
    ("19", "1", "7", "Počátek moudrosti jest bázeň Hospodinova, a umění svatých rozumnost."),
    ("19", "1", "8", "Kterýž uzdravuje ty, jenž jsou skroušeného srdce."),
    ("20", "1", "1", "Počátek moudrosti bázeň Hospodinova, a umění svatých jest rozumnost."),
    ("20", "1", "2", "Srdce veselé obveseluje tvář."),
    ("40", "1", "1", "Blahoslavení tiší, nebo oni dědičně obdrží zemi."),
    ("40", "1", "2", "Ježíš pak řekl jim: Pojďte za mnou, a učiním vás rybáře lidí."),
    ("40", "1", "3", "A rychle jdouce, povězte učedlníkům jeho, že vstal z mrtvých. A aj, "
                     "předchází vás do Galilee, tam jej uzříte. Aj, pověděl jsem vám."),
    ("40", "1", "4", "Jděte ke všemu stvoření a kažte evangelium."),
    ("41", "1", "1", "Ale jděte, povězte učedlníkům jeho i Petrovi, žeť vás předejde do "
                     "Galilee. Tam jej uzříte, jakož jest pověděl vám."),
    # verses to be joined: after a comma, a full stop, a colon, a semicolon,
    # and a name after a comma
    ("19", "2", "1", "Žalm Davidův. Hospodin jest můj pastýř, nebudu míti nedostatku."),
    ("19", "2", "2", "Na pastvách zelených pase mne,"),
    ("19", "2", "3", "K vodám tichým mne přivodí."),
    ("19", "2", "4", "Duši mou občerstvuje,"),
    ("19", "2", "5", "Hospodin vede mne stezkami."),
    ("19", "2", "6", "Zpívejte všickni:"),
    ("19", "2", "7", "Chvalte jméno jeho."),
    ("19", "2", "8", "Dobrý jest Pán;"),
    ("19", "2", "9", "Věčné jest milosrdenství jeho."),
    ("19", "2", "10", "Pamatuje na milosrdenství své,"),
    ("19", "2", "11", "(Jakož mluvil k otcům našim) až na věky."),
    # a psalm whose verses carry the numbers of the Czech Bibles, its title
    # before the first
    ("19", "3", "1", "Přednímu kantoru, píseň. (3:2) Útočiště naše i síla, ve všelikém "
                     "ssoužení pomoc vždycky hotová."),
    ("19", "3", "2", "(3:3) Nebudeme se báti, byť se pak i země podvrátila,"),
    ("19", "3", "3", "(3:4) A zpřevracely se hory do prostřed moře."),
    ("19", "4", "1", "Nun Svíce nohám mým slovo tvé, a světlo stezce mé."),
    ("40", "2", "2", "Totiž, vyznáš-li ústy svými Pána Ježíše, spasen budeš."),
    ("40", "2", "1", "A Slovo tělo učiněno jest, (a viděli jsme slávu jeho,) plné milosti."),
    # verses of one chapter: two neighbours that say one thing, one far off
    # that says it again, and a neighbour that says another
    ("19", "5", "1", "Světlo tvé vzešlo nad horami, sláva Hospodinova svítí, radují se hory "
                     "i údolí, zpívají lesové."),
    ("19", "5", "3", "Sláva Hospodinova svítí nad národy."),
    ("19", "5", "4", "Ryby v moři plovou tiše a beze strachu."),
    ("19", "5", "20", "Sláva a světlo tvé svítí nad mořem, plavou lodí i ryby."),
]


def plan_text(lines):
    return "\n".join(["# fixture", "date\ttestament\treference\tedits\toverride"] + lines) + "\n"


class PlanChecks(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(cls.folder.name, "books.tsv"), "w", encoding="utf-8") as f:
            f.write("book\ttestament\tname\tchapters\tabbreviation\n")
            f.writelines("\t".join(b) + "\n" for b in BOOKS)
        with open(os.path.join(cls.folder.name, "bkr.tsv"), "w", encoding="utf-8") as f:
            f.write("book\tchapter\tverse\ttext\n")
            f.writelines("\t".join(v) + "\n" for v in VERSES)
        cls.bible = choose_texts.Bible(cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def problems(self, lines):
        """The plan's problems, without those of the days the fixture leaves
        empty and of the share of a book."""
        path = os.path.join(self.folder.name, "plan.tsv")
        with open(path, "w", encoding="utf-8") as f:
            f.write(plan_text(lines))
        texts, problems = choose_texts.choose(choose_texts.read_plan(path), self.bible, 2002)
        return texts, [p for p in problems
                       if not p.endswith("no text for the day") and "more than 1/" not in p]

    # (plan lines, the refusals expected: day and testament, words of the reason)
    CASES = [
        ("an opening linking word",
         ["2002-07-01\tSZ\tŽalm 1,1\t"],
         [("2002-07-01 SZ", '"Nebo" at the start', "[opening]")]),
        ("the linking word dropped by an edit",
         ["2002-07-01\tSZ\tŽalm 1,1\t-Nebo"], []),
        ("a pronoun with no one named",
         ["2002-07-01\tSZ\tŽalm 1,3\t"],
         [("2002-07-01 SZ", '"On" at the start', "[opening]")]),
        ("a relative pronoun opening",
         ["2002-07-01\tSZ\tŽalm 1,8\t"],
         [("2002-07-01 SZ", '"Kterýž" at the start', "[opening]")]),
        ("a demonstrative that a relative clause explains",
         ["2002-07-01\tSZ\tŽalm 1,2\t"], []),
        ("an unnamed speaker",
         ["2002-07-01\tSZ\tŽalm 1,4\t"],
         [("2002-07-01 SZ", '"Řekl jim:" lets someone speak', "[speaker]")]),
        ("a named speaker",
         ["2002-07-01\tSZ\tŽalm 1,5\t", "2002-07-01\tNZ\tMat 1,2\t"], []),
        ("a comma without its blank",
         ["2002-07-01\tSZ\tŽalm 1,6\t"],
         [("2002-07-01 SZ", 'no blank after the comma in "Hospodinu,a', "[comma]")]),
        ("the blank given by an edit",
         ["2002-07-01\tSZ\tŽalm 1,6\t,"], []),
        ("the same verse on two days",
         ["2002-07-01\tSZ\tŽalm 1,2\t", "2002-07-02\tSZ\tŽalm 1,2\t"],
         [("2002-07-02 SZ", "Žalm 1,2 repeats a verse of 2002-07-01 SZ", "")]),
        ("overlapping ranges",
         ["2002-07-01\tSZ\tŽalm 1,5-7\t,", "2002-07-02\tSZ\tŽalm 1,7\t"],
         [("2002-07-02 SZ", "Žalm 1,7 repeats a verse of 2002-07-01 SZ", "")]),
        ("the same saying in another book: the later day is refused",
         ["2002-07-01\tSZ\tPřísl 1,1\t", "2002-08-01\tSZ\tŽalm 1,7\t"],
         [("2002-08-01 SZ", "Žalm 1,7 says nearly what Přísl 1,1 does (2002-07-01 SZ)",
           "[near]")]),
        ("the same saying in another gospel",
         ["2002-07-01\tNZ\tMat 1,3\t-A", "2002-07-02\tNZ\tMar 1,1\t-Ale"],
         [("2002-07-02 NZ", "Mar 1,1 says nearly what Mat 1,3 does (2002-07-01 NZ)",
           "[near]")]),
        ("a saying and its echo on the same day, as a pair",
         ["2002-07-01\tSZ\tPřísl 1,1\t", "2002-07-01\tNZ\tMat 1,4\t",
          "2002-07-02\tSZ\tPřísl 1,2\t", "2002-07-02\tNZ\tMat 1,1\t"], []),
        ("an override with its reason",
         ["2002-07-01\tSZ\tŽalm 1,3\t\topening: the Lord is named in the verse before"
          " | comma: an example"],
         [("2002-07-01 SZ", "override of comma, but the text passes that check", "")]),
        ("an override of the near repeat on the later day",
         ["2002-07-01\tSZ\tPřísl 1,1\t",
          "2002-08-01\tSZ\tŽalm 1,7\t\tnear: the psalm's own words a month on"], []),
        ("an override on the earlier day lifts nothing",
         ["2002-07-01\tSZ\tPřísl 1,1\t\tnear: misplaced", "2002-08-01\tSZ\tŽalm 1,7\t"],
         [("2002-07-01 SZ", "override of near, but the text passes that check", ""),
          ("2002-08-01 SZ", "says nearly what Přísl 1,1 does", "[near]")]),
    ]

    def test_refusals(self):
        for name, lines, expected in self.CASES:
            with self.subTest(name):
                _, problems = self.problems(lines)
                self.assertEqual(len(problems), len(expected), problems)
                for day, words, check in expected:
                    self.assertTrue(any(p.startswith(day + ": ") and words in p
                                        and p.endswith(check) for p in problems),
                                    "no %s refusal %r %s among %s" % (day, words, check, problems))

    def text_of(self, line):
        """The source text of one plan line, or its problems."""
        texts, problems = self.problems([line])
        if problems:
            return problems
        return texts[(choose_texts.datetime.date(2002, 7, 1), line.split("\t")[1])][0]

    def test_joined_verses_go_on_in_lower_case_but_for_names(self):
        cases = [
            ("after a comma", "Žalm 2,2-3\t",
             "Na pastvách zelených pase mne, k vodám tichým mne přivodí. (Žalm 2,2-3)"),
            ("after a full stop", "Žalm 2,3-4\t.",
             "K vodám tichým mne přivodí. Duši mou občerstvuje. (Žalm 2,3-4)"),
            ("a name after a comma", "Žalm 2,4-5\t",
             "Duši mou občerstvuje, Hospodin vede mne stezkami. (Žalm 2,4-5)"),
            ("after a colon that opens speech", "Žalm 2,6-7\t",
             "Zpívejte všickni: Chvalte jméno jeho. (Žalm 2,6-7)"),
            ("after a semicolon", "Žalm 2,8-9\t",
             "Dobrý jest Pán; věčné jest milosrdenství jeho. (Žalm 2,8-9)"),
            ("a verse that opens with words in parentheses, after a comma", "Žalm 2,10-11\t()",
             "Pamatuje na milosrdenství své, jakož mluvil k otcům našim až na věky. (Žalm 2,10-11)"),
            ("a range over several joins", "Žalm 2,2-5\t",
             "Na pastvách zelených pase mne, k vodám tichým mne přivodí. Duši mou "
             "občerstvuje, Hospodin vede mne stezkami. (Žalm 2,2-5)"),
        ]
        for name, line, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.text_of("2002-07-01\tSZ\t" + line), expected)

    def test_a_psalms_title_and_verse_marks(self):
        cases = [
            ("the title in the first sentence", "Žalm 2,1\t^",
             "Hospodin jest můj pastýř, nebudu míti nedostatku. (Žalm 2,1)"),
            ("the title before a verse mark; the verse by its mark", "Žalm 3,2\t^",
             "Útočiště naše i síla, ve všelikém ssoužení pomoc vždycky hotová. (Žalm 3,2)"),
            ("a verse mark alone is no part of the text", "Žalm 3,3-4\t",
             "Nebudeme se báti, byť se pak i země podvrátila, a zpřevracely se hory do "
             "prostřed moře. (Žalm 3,3-4)"),
            ("a Hebrew letter heading a part", "Žalm 4,1\t^",
             "Svíce nohám mým slovo tvé, a světlo stezce mé. (Žalm 4,1)"),
            ("words in parentheses without them", "Mat 2,1\t-A ()",
             "Slovo tělo učiněno jest, a viděli jsme slávu jeho, plné milosti. (Mat 2,1)"),
            ("a leading particle and its comma dropped", "Mat 2,2\t-Totiž",
             "Vyznáš-li ústy svými Pána Ježíše, spasen budeš. (Mat 2,2)"),
        ]
        for name, line, expected in cases:
            with self.subTest(name):
                testament = "NZ" if line.startswith("Mat") else "SZ"
                self.assertEqual(self.text_of("2002-07-01\t%s\t%s" % (testament, line)),
                                 expected)
        refused = [
            ("the title kept", "SZ\tŽalm 3,2\t", 'a psalm\'s title and its verse mark: "^"'),
            ("the first verse by the file's count is the title", "SZ\tŽalm 3,1\t^",
             "does not exist"),
            ("no title to drop", "SZ\tŽalm 2,4-5\t^", "begins with a psalm's title"),
            ("parentheses kept", "NZ\tMat 2,1\t-A", 'parentheses: "()" keeps the words'),
            ("two conjunctions dropped", "NZ\tMat 1,3\t-A -Aj",
             "at most one leading conjunction"),
        ]
        for name, line, words in refused:
            with self.subTest(name):
                problems = self.text_of("2002-07-01\t" + line)
                self.assertIsInstance(problems, list)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(words, problems[0])

    def test_near_repeats_of_one_chapter_and_of_the_table(self):
        groups = [("one saying", [("Přísl", 1, 2, 2), ("Mar", 1, 1, 1)])]
        cases = [
            ("neighbours that say one thing",
             ["2002-07-01\tSZ\tŽalm 5,1\t", "2002-07-09\tSZ\tŽalm 5,3\t"],
             ["2002-07-09 SZ: Žalm 5,3 says again what its neighbour Žalm 5,1 does"]),
            ("neighbours that say two things", ["2002-07-01\tSZ\tŽalm 5,3\t",
                                                "2002-07-09\tSZ\tŽalm 5,4\t"], []),
            ("far apart in the chapter",
             ["2002-07-01\tSZ\tŽalm 5,1\t", "2002-07-09\tSZ\tŽalm 5,20\t"],
             ["2002-07-09 SZ: Žalm 5,20 says much of what Žalm 5,1 of its chapter does"]),
            ("two places of one saying in the table",
             ["2002-07-01\tSZ\tPřísl 1,2\t", "2002-07-09\tNZ\tMar 1,1\t-Ale"],
             ["2002-07-09 NZ: Mar 1,1 is the same saying as Přísl 1,2 (one saying)"]),
            ("the table's saying on one day, as a pair",
             ["2002-07-01\tSZ\tPřísl 1,2\t", "2002-07-01\tNZ\tMar 1,1\t-Ale"], []),
        ]
        for name, lines, expected in cases:
            with self.subTest(name):
                path = os.path.join(self.folder.name, "plan.tsv")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(plan_text(lines))
                _, problems = choose_texts.choose(choose_texts.read_plan(path), self.bible,
                                                  2002, groups)
                problems = [p for p in problems if not p.endswith("no text for the day")
                            and "more than 1/" not in p]
                self.assertEqual(len(problems), len(expected), problems)
                for words in expected:
                    self.assertTrue(any(p.startswith(words) and p.endswith("[near]")
                                        for p in problems), (words, problems))

    def test_the_comma_edit_gives_the_blank_and_nothing_else(self):
        texts, problems = self.problems(["2002-07-01\tSZ\tŽalm 1,6\t,"])
        self.assertEqual(problems, [])
        source = texts[(choose_texts.datetime.date(2002, 7, 1), "SZ")][0]
        self.assertEqual(source, "Požehnej, duše má, Hospodinu, a nezapomínej na dobrodiní jeho."
                                 " (Žalm 1,6)")
        _, problems = self.problems(["2002-07-01\tSZ\tŽalm 1,2\t,"])
        self.assertEqual(len(problems), 1)
        self.assertIn('"," is only for a verse with a comma that has no blank after it',
                      problems[0])

    def test_malformed_overrides_are_refused_with_the_line(self):
        cases = [
            ("opening", 'is not "check: reason"'),
            ("opening:   ", "override of opening without a reason"),
            ("spelling: old form", 'is not "check: reason"'),
            ("opening: one | opening: two", "opening overridden twice"),
        ]
        for field, reason in cases:
            with self.subTest(field=field):
                path = os.path.join(self.folder.name, "plan.tsv")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(plan_text(["2002-07-01\tSZ\tŽalm 1,3\t\t" + field]))
                with self.assertRaises(choose_texts.PlanError) as caught:
                    choose_texts.read_plan(path)
                self.assertIn("plan.tsv:3: ", str(caught.exception))
                self.assertIn(reason, str(caught.exception))

    def test_a_plan_without_the_override_field_is_still_read(self):
        path = os.path.join(self.folder.name, "plan.tsv")
        with open(path, "w", encoding="utf-8") as f:
            f.write("date\ttestament\treference\tedits\n2002-07-01\tSZ\tŽalm 1,2\t\n")
        self.assertEqual(choose_texts.read_plan(path)[0][5], {})


def day_lines(year, references, month=3, testament="SZ"):
    """Plan lines, one reference a day from the first of the month on."""
    return [(n, choose_texts.datetime.date(year, month, n), testament, reference, [], {})
            for n, reference in enumerate(references, 1)]


# ten texts of 2001 on 1 to 10 March, none of them in the other year by default
OWN = ["Žalm %d,1" % n for n in range(101, 111)]


class SayingsInTwoPlaces(unittest.TestCase):
    """Which verses of two places of the table of sayings count as one."""

    GROUPS = [("short", [("Mat", 5, 3, 5), ("Luk", 6, 20, 21)]),
              ("long", [("Žalm", 18, 3, 51), ("2.Sam", 22, 2, 51)])]

    def test_cases(self):
        cases = [
            ("any verse of two short places", [("Mat", 5, 5)], [("Luk", 6, 20)], "short"),
            ("a place and itself", [("Mat", 5, 3)], [("Mat", 5, 5)], None),
            ("outside the places", [("Mat", 5, 6)], [("Luk", 6, 20)], None),
            ("the same point of two long places", [("Žalm", 18, 3)], [("2.Sam", 22, 3)], "long"),
            ("two verses off is the same point", [("Žalm", 18, 30)], [("2.Sam", 22, 31)],
             "long"),
            ("far apart in two long places", [("Žalm", 18, 3)], [("2.Sam", 22, 40)], None),
        ]
        for name, keys, other, expected in cases:
            with self.subTest(name):
                self.assertEqual(choose_texts.same_saying(keys, other, self.GROUPS), expected)

    def test_the_projects_table_reads(self):
        groups = choose_texts.read_doublets()
        self.assertTrue(any(name == "the lost sheep" for name, _ in groups))


class BestLoved(unittest.TestCase):
    """The verses learned by heart over the years' plans."""

    LISTED = [("Žalm 101,1", 2001), ("Žalm 102,1-2", 2001), ("Žalm 103,1", 2002)] + [
        ("Žalm %d,1" % n, 2002) for n in range(104, 111)]

    def test_cases(self):
        own = ["Žalm %d,1" % n for n in range(104, 111)]
        cases = [
            ("all there", ["Žalm 101,1", "Žalm 102,1-2", "Žalm 103,1"], own, 0, []),
            ("one in ten missing is allowed", ["Žalm 101,1", "Žalm 102,1-2"], own, 1, []),
            ("a range needs all its verses in one text",
             ["Žalm 101,1", "Žalm 102,1", "Žalm 102,2"], own + ["Žalm 103,1"], 1, []),
            ("two in ten missing are too many", ["Žalm 101,1"], own, 2,
             ["2 of the 10 best-loved verses are missing from 2001 and 2002, more than one in 10"]),
            ("a verse in the other year than its own counts",
             ["Žalm 102,1-2", "Žalm 103,1"], own + ["Žalm 101,1"], 0, []),
        ]
        for name, first, second, missing, expected in cases:
            with self.subTest(name):
                problems, report = choose_texts.best_loved(
                    self.LISTED, {2001: day_lines(2001, first), 2002: day_lines(2002, second)})
                self.assertEqual(problems, expected)
                self.assertIn("%d missing from 2001 and 2002" % missing, report)

    def test_the_projects_list_reads(self):
        listed = choose_texts.read_best_loved()
        self.assertGreaterEqual(len(listed), 60)
        self.assertIn(("Jan 3,16", 2002), listed)


class CrossYearChecks(unittest.TestCase):
    """A year's plan held against another year's: only references count, so
    the plans need no Bible."""

    # (name, 2001's references from 1 March on, 2002's lines, the problems'
    # words expected, shared texts, of them on the same day)
    CASES = [
        ("no verse in common", OWN, day_lines(2002, ["Žalm 1,1", "Žalm 101,2"]), [], 0, 0),
        ("one text in ten on another day is allowed",
         OWN, day_lines(2002, ["Žalm 1,1", "Žalm 101,1"]), [], 1, 0),
        ("two texts in ten are too many",
         OWN, day_lines(2002, ["Žalm 1,1", "Žalm 101,1", "Žalm 102,1"]),
         ["2001: 2 of 10 texts share a verse with plan2002.tsv, more than one in 10"], 2, 0),
        ("the same verse on the same day of both years",
         OWN, day_lines(2002, ["Žalm 101,1"]),
         ["2001-03-01 SZ: Žalm 101,1 shares a verse with 2002-03-01 SZ, the same day in "
          "plan2002.tsv"], 1, 1),
        ("the same day of another month is another day",
         OWN, day_lines(2002, ["Žalm 101,1"], month=4), [], 1, 0),
        ("ranges that overlap share a verse",
         ["Žalm 101,1-2"] + OWN[1:], day_lines(2002, ["Žalm 1,1", "Žalm 101,2-3"]), [], 1, 0),
        ("ranges that overlap on the same day",
         ["Žalm 101,1-2"] + OWN[1:], day_lines(2002, ["Žalm 101,2-3"]),
         ["2001-03-01 SZ: Žalm 101,1-2 shares a verse with 2002-03-01 SZ"], 1, 1),
        ("a verse twice in the other year is one shared text",
         OWN, day_lines(2002, ["Žalm 1,1", "Žalm 101,1", "Žalm 101,1"]), [], 1, 0),
        ("a reference of the other year that cannot be read is named with its line",
         OWN, day_lines(2002, ["Žalm 1,1", "Žalm 101"]),
         ["plan2002.tsv:2: reference 'Žalm 101' is not"], 0, 0),
        ("one of its own is left to the checks of the year",
         ["Žalm 101"] + OWN[1:], day_lines(2002, ["Žalm 1,1"]), [], 0, 0),
    ]

    def test_cases(self):
        for name, own, other, expected, shared, same_date in self.CASES:
            with self.subTest(name):
                problems, figures = choose_texts.cross_year(
                    day_lines(2001, own), 2001, other, "plan2002.tsv")
                self.assertEqual(len(problems), len(expected), problems)
                for words in expected:
                    self.assertTrue(any(words in p for p in problems),
                                    "no refusal %r among %s" % (words, problems))
                self.assertEqual(figures["texts"], 10 if own[0] != "Žalm 101" else 9)
                self.assertEqual(len(figures["shared"]), shared)
                self.assertEqual(len(figures["same date"]), same_date)

    def test_the_report_names_the_shared_texts_and_the_figures(self):
        _, figures = choose_texts.cross_year(
            day_lines(2001, OWN), 2001, day_lines(2002, ["Žalm 1,1", "Žalm 101,1"]),
            "plan2002.tsv")
        report = choose_texts.overlap_report("plan2002.tsv", figures)
        self.assertEqual(report.split("\n"), [
            "plan2002.tsv: 1 of 10 texts share a verse (10.0 %, at most one in 10), "
            "0 on the same day",
            "  2001-03-01 SZ Žalm 101,1: also 2002-03-02 SZ"])

    def test_the_other_years_are_the_plans_beside_the_own(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("plan2001.tsv", "plan2002.tsv", "plan2003.tsv", "plan2001a.tsv",
                         "2002.txt"):
                open(os.path.join(folder, name), "w").close()
            found = choose_texts.other_year_plans(os.path.join(folder, "plan2001.tsv"), 2001)
            self.assertEqual(found, [(2002, os.path.join(folder, "plan2002.tsv")),
                                     (2003, os.path.join(folder, "plan2003.tsv"))])


if __name__ == "__main__":
    unittest.main()
