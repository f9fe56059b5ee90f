#!/usr/bin/env python3
"""Write a year's daily texts from its reading plan and the Kralice Bible.

The reading plan (plan2002.tsv for 2002, plan2001.tsv for 2001: --year
chooses) names, for every day of the year, one Old Testament reference (SZ)
and one New Testament reference (NZ).  This tool looks the verses up in the
Bible file, builds each text word for word, checks every rule the texts must
keep, writes the source file of the year's texts (2002.txt, 2001.txt, the
input of build_table.py) and prints a report.  The same inputs always give the
same file, byte for byte.

Plan format: UTF-8, tab-separated, one reference a line; "#" lines and empty
lines are comments; the first other line is the header

    date<TAB>testament<TAB>reference<TAB>edits<TAB>override

    2002-01-01<TAB>SZ<TAB>Žalm 90,2<TAB>
    2002-03-29<TAB>SZ<TAB>Iz 53,4-5<TAB>-Ještotě
    2002-01-26<TAB>SZ<TAB>Žalm 27,4<TAB>,
    2002-03-18<TAB>NZ<TAB>Mar 10,45<TAB><TAB>opening: "I" is "even" here, not "and"

date is YYYY-MM-DD, testament SZ or NZ, reference the book abbreviation of
books.tsv, one blank and "chapter,verse" or "chapter,first-last".  The psalms
are counted as in the Czech Bibles, by the verse marks ("(46:2)") that the
Bible file keeps where its own count differs; the marks are no part of the
text.  The verses of a range are joined with one blank; a verse that goes on
the sentence of the one before (which ends in neither ".", "!", "?" nor a
colon) begins in lower case unless its first word is a name (NAMES,
NAME_STEMS).  edits may be empty; otherwise it holds
blank-separated marks, applied in this order:

    ^       drop a psalm's title: the words before the verse proper, up to
            the verse mark ("(46:2)") where the Bible file has one, else a
            first sentence that is a title ("Žalm Davidův.") or the name of
            a Hebrew letter ("Nun")
    ()      drop the parentheses around words the translators put in them,
            keeping the words
    -WORD   drop the leading conjunction WORD (one of CONJUNCTIONS) and a
            comma right after it; the next word then gets a capital letter;
            at most one such mark a line
    .       the verse ends in "," or ";" that closes a sentence: make it "."
    ,       a comma that the Bible file runs into the next word ("svého,a")
            gets its blank ("svého, a"); refused where there is no such comma

Nothing else of the Bible text is changed.

The tool refuses, with the day and the reason, what a reader would stumble
over and a machine can see (the check's name in brackets):

    [opening]  the text opens with a word from OPENINGS: a pronoun with
               nothing in the text to tell whom it means ("Oni", "Jemu") or a
               word that ties it to the verse before ("Nebo", "Ačkoli",
               "Kterýž")
    [speaker]  the text opens with words of saying and no speaker named
               before the colon ("Odpověděl: ...", "Řekl mi: ...")
    [near]     another day has the same saying: the verse text differs only
               in a few words (`likeness`, the bound NEAR); the two texts
               come from two places of one saying in doublets.tsv (the
               Gospels' parallels, the passages that two books share, the
               sayings that recur, the Old Testament quoted in the New);
               or they are of one chapter and share their telling words:
               within NEIGHBOURS verses NEIGHBOUR_WORDS of them, farther
               apart SAME_CHAPTER_WORDS and SAME_CHAPTER_SHARE.  The later
               of the two days is refused
    [comma]    a comma with no blank after it

A day may keep such a text only with a reason in its override field: one
or more "check: reason", separated by " | " (so a reason holds no "|").  An
override that overrides nothing is refused as well, so the plan never carries
stale reasons.  The same verse on two days (overlapping ranges included) is
always refused.

The editions of other years are read beside the year's own: by default the
plan of every other year in the plan's folder (planYYYY.tsv), else those that
--other-year-plan names.  Their texts are not checked again, only held
against this year's, and the tool refuses

    a verse on the same day and month in both years;
    more than one text in ten that shares a verse with another year's texts
    at all (SHARED_SHARE).

The report gives the figures of both.  It also names the verses of
best_loved.tsv (the verses most often learned by heart) that none of the
years has, and refuses more than one in ten of them missing
(BEST_LOVED_SHARE).  --no-other-year leaves the other years out (a draft of
a first year); the best-loved verses are then only reported.
"""

import argparse
import calendar
import datetime
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import build_table  # noqa: E402
import textshape  # noqa: E402

YEAR = 2002
PLAN_NAME = "plan%d.tsv"
PLAN_FILE = re.compile(r"^plan(\d{4})\.tsv$")
TEXTS_NAME = "%d.txt"
DEFAULT_BIBLE = os.path.join(os.path.dirname(ROOT), "shared", "bible")

# leading words that may be dropped: conjunctions and particles that tie a
# verse to the one before it ("Totiž", "that is", which only opens what follows)
CONJUNCTIONS = ("A", "I", "Ale", "Aleť", "Nebo", "Neboť", "Protož", "Protožť", "Pročež",
                "Však", "Všakť", "Avšak", "Tedy", "Takž", "Nýbrž", "Než", "Tehdy", "Potom",
                "Totiž")
# words that cannot begin a sentence, so no conjunction is dropped before them:
# enclitic pronouns and forms of "to be", and "že" that opens a dependent clause
NOT_FIRST = ("se", "si", "jest", "jsem", "jsi", "jsme", "jste", "jsou", "by", "bych",
             "bys", "bychom", "byste", "mi", "mu", "ho", "tě", "že")
# the largest share of a testament's texts that one book may give
BOOK_SHARE = 4
# byte limits of a whole table text (verse, blank, reference in parentheses)
LIMITS = {"SZ": 217, "NZ": 306}
SHORTEST = 32
# at most so many verses in a range
MAX_RANGE = 4
# at most one text in so many may share a verse with another year's texts
SHARED_SHARE = 10
HEADER = ("date", "testament", "reference", "edits", "override")
# the header before the override field was added; still read
OLD_HEADER = HEADER[:4]
PLAN_REFERENCE = re.compile(r"^(\S+) (\d+),(\d+)(?:-(\d+))?$")
SENTENCE_END = ".!?"
PSALMS = "Žalm"
# the verse number of the Czech Bibles that the Bible file keeps in the
# psalms ("(46:2)"), with a stray verse number before it in a few
VERSE_MARK = re.compile(r"(?:^|(?<= ))(?:\d+ )?\((\d+):(\d+)\) ")
# the words of a psalm's title, one of which the first sentence of a verse
# must hold for "^" to take it for the title; and the letters of the Hebrew
# alphabet that head the parts of Žalm 119
TITLE_WORDS = frozenset((
    "žalm", "píseň", "davidův", "davidova", "davidovi", "kantoru", "kantorů", "modlitba",
    "chvála", "vyučující", "šalomounův", "šalomounova", "asafův", "synů", "chóre",
    "zlatá", "stupňů", "mojžíše", "etana", "hémana"))
HEBREW_LETTERS = frozenset((
    "aleph", "beth", "gimel", "daleth", "he", "vau", "zain", "cheth", "teth", "jod",
    "kaph", "lamed", "mem", "nun", "samech", "ain", "pe", "tsade", "kof", "resch", "šin",
    "tau"))
# words that keep their capital letter where a verse goes on the sentence of
# the verse before: God, the Lord (Pán is the Lord wherever the Bible of
# Kralice writes it with a capital), Christ, the Spirit, the Father and the
# Son; and the stems of the persons and places most often named
NAMES = frozenset((
    "bůh", "boha", "bohu", "bohem", "bože", "boží", "božího", "božímu", "božím", "pán",
    "pána", "pánu", "pánem", "páně", "pane", "duch", "ducha", "duchu", "duchem", "otec",
    "otce", "otci", "otcem", "otče", "syn", "syna", "synu", "synem", "beránek", "beránka",
    "beránku"))
NAME_STEMS = ("hospodin", "ježíš", "jezu", "kristus", "krista", "kristu", "kristov",
              "spasitel", "nejvyšš", "všemohoucí", "izrael", "jeruzalém", "sion", "david",
              "abraham", "izák", "jákob", "mojžíš", "aron", "eliáš", "petr", "pavel",
              "egypt", "babylon", "galile", "judsk", "juda", "marie", "maria")

# first words after which a reader asks "who?" or "what came before?":
# pronouns of the third person and words that tie a verse to the one before
OPENINGS = frozenset(w.lower() for w in (
    "On", "Onť", "Ona", "Onať", "Ono", "Oni", "Oniť", "Ony", "Jeho", "Jehož", "Jemu",
    "Jemuž", "Jej", "Jí", "Jim", "Jimž", "Jich", "Něho", "Němu", "Nich", "Nim", "Ten",
    "Tenť", "Ta", "Ti", "Tito", "Kterýž", "Kterýžto", "Kteráž", "Kteréž", "Kteříž",
    "Kterýmž", "Jenž", "Ješto", "Nebo", "Neboť", "Nebť", "Ačkoli", "Ačkoliv", "Ač",
    "Poněvadž", "Protož", "Protožť", "Pročež", "Tedy", "Tehdy", "Takž", "Nýbrž", "Než",
    "Však", "Všakť", "Avšak", "Ale", "Aleť", "A", "I", "Také", "Totiž", "Aby", "Abyste",
    "Že", "Žeť", "Potom", "Opět", "Zase", "Item"))
# a demonstrative at the start is no riddle when a relative pronoun follows it
# ("Ti, kteříž se slzami rozsívali, ...")
RELATIVES = frozenset(("kdož", "kdo", "kteříž", "kterýž", "kteráž", "kteréž", "jenž", "jež",
                       "jenžto", "kterýžto", "což", "ješto"))
# words of saying, and the pronouns and particles around them: a text whose
# words before the first colon are a word of saying and these others only lets
# someone unnamed speak ("Odpověděl: ...", "Řekl jim opět: ...")
SAYING_VERBS = frozenset((
    "řekl", "řekla", "řekli", "řekly", "řekne", "dí", "dějí", "pravil", "pravila", "pravili",
    "praví", "odpověděl", "odpověděla", "odpověděli", "odpověděv", "odpovědí", "řka",
    "řkouce", "řkoucí", "mluvil", "mluvě", "volal", "zvolal"))
SAYING = SAYING_VERBS | frozenset((
    "jemu", "mu", "jim", "mi", "jí", "nám", "vám", "k", "nim", "němu", "ní", "mně", "tedy",
    "pak", "i", "a", "opět", "zase", "tehdy", "on", "ona", "oni", "ten", "jest", "tak",
    "takto", "těm", "jeho"))
# two texts of different days whose likeness reaches NEAR count as one saying
NEAR = 0.6
# words left out of the likeness: too common to tell one saying from another
# (compared by their first five letters, so "Hospodinem" goes with "Hospodin")
COMMON = frozenset(w[:5] for w in """
    a i v ve k ke s se z ze na do od o po pro za jest jsou jsem jsi jsme jste by že ale
    nebo neboť aby abyste což kteříž kterýž kteréž kteráž jenž když tak jako jakož pak
    také tedy ne ani aniž mne mi mně tě tobě ty já my vy on oni jeho jemu jej jim jich
    svůj své svého svých svým sobě si toho to ten ta ti hospodin bůh boha bohu boží bože
    pán pána pane páně ježíš kristus krista jezukrista má můj mé moje tvůj tvé tvá tvých
    váš vaše vaši náš naše vás vám nás nám řekl řekla řekli odpověděv odpověděl praví
    pravím dí bude budu budou budete budeš až u aj co kdo kdož tomu něho něm něj protož
    proto všecko všecky všech všeliký tento tato toto tohoto času věky věků nebude není
    nic tu ho mu jí ní již více je li však opět ním nad tebou mnou před přede dám svou
    nich jejich vašich byli ještě máme máte mém jestliže právě dokud buďte jedni druhé
    těchto věcech""".split())
CHECKS = ("opening", "speaker", "near", "comma")
# the places of one saying (doublets.tsv); of two places longer than ALIGNED
# verses only the verses at about the same point (ALIGN either way) count
DOUBLETS = os.path.join(HERE, "doublets.tsv")
ALIGNED = 6
ALIGN = 2
# texts of one chapter at most so many verses apart that share at least
# NEIGHBOUR_WORDS of their telling words and NEIGHBOUR_SHARE of the shorter
# text's say one thing; farther apart in the chapter, SAME_CHAPTER_WORDS and
# SAME_CHAPTER_SHARE
NEIGHBOURS = 5
NEIGHBOUR_WORDS = 2
NEIGHBOUR_SHARE = 0.25
SAME_CHAPTER_WORDS = 3
SAME_CHAPTER_SHARE = 0.4
# the verses most often learned by heart, each with the year to carry it, and
# the share of them that may be missing from all the years (one in so many)
BEST_LOVED = os.path.join(HERE, "best_loved.tsv")
BEST_LOVED_SHARE = 10
WORD = re.compile(r"[^\W\d_]+")
COMMA_RUN_ON = re.compile(r",(?=[^\s\d])")


class PlanError(Exception):
    pass


class Bible:
    """The verses of bkr.tsv and the books of books.tsv."""

    def __init__(self, folder):
        self.books = {}  # abbreviation -> (number, testament "OT"/"NT")
        self.order = []  # abbreviations in the order of the books
        with open(os.path.join(folder, "books.tsv"), encoding="utf-8") as f:
            for number, line in enumerate(f):
                fields = line.rstrip("\n").split("\t")
                if number == 0:
                    continue
                self.books[fields[4]] = (int(fields[0]), fields[1])
                self.order.append(fields[4])
        self.verses = {}  # (book number, chapter, verse) -> text
        psalms = self.books.get(PSALMS, (None,))[0]
        marked = {}  # psalm verse in the numbering of its marks -> text
        with open(os.path.join(folder, "bkr.tsv"), encoding="utf-8") as f:
            for number, line in enumerate(f):
                fields = line.rstrip("\n").split("\t")
                if number == 0:
                    continue
                book, chapter, verse = int(fields[0]), int(fields[1]), int(fields[2])
                text = fields[3]
                m = VERSE_MARK.search(text) if book == psalms else None
                if m:
                    # the verse proper under the number of its mark; a title
                    # before it stays, with the mark, for the edit "^"
                    title = text[:m.start()].strip()
                    if title and not title.isdigit():
                        text = title + " " + text[m.start():]
                    else:
                        text = text[m.end():]
                    marked[(book, int(m.group(1)), int(m.group(2)))] = text
                    continue
                self.verses[(book, chapter, verse)] = text
        # a psalm whose verses are marked is counted by its marks only
        self.verses.update(marked)

    def testament(self, abbreviation):
        return {"OT": "SZ", "NT": "NZ"}[self.books[abbreviation][1]]

    def text(self, reference):
        """The verse text of a plan reference ("Žalm 90,2", "Iz 53,4-5") and the
        keys of its verses; raises PlanError when it is not in the Bible."""
        abbreviation, chapter, first, last = parse_reference(reference)
        if abbreviation not in self.books:
            raise PlanError("%s: no book %r in the Bible file" % (reference, abbreviation))
        book = self.books[abbreviation][0]
        keys = [(book, chapter, v) for v in range(first, last + 1)]
        for key in keys:
            if key not in self.verses:
                raise PlanError("%s does not exist in the Bible file" % reference)
        return join_verses([self.verses[k] for k in keys]), keys


def split_reference(text, what):
    """(abbreviation, chapter, first verse, last verse) of "book chapter,verse"
    or "book chapter,first-last"; `what` names the text in the error."""
    m = PLAN_REFERENCE.match(text)
    if not m:
        raise PlanError('%s %r is not "book chapter,verse" or "book chapter,first-last"'
                        % (what, text))
    first = int(m.group(3))
    last = int(m.group(4)) if m.group(4) else first
    return m.group(1), int(m.group(2)), first, last


def parse_reference(reference):
    """(abbreviation, chapter, first verse, last verse) of a plan reference."""
    book, chapter, first, last = split_reference(reference, "reference")
    if not first <= last < first + MAX_RANGE:
        raise PlanError("%s: a range runs forward over at most %d verses" % (reference, MAX_RANGE))
    return book, chapter, first, last


def capitalise(text):
    return text[:1].upper() + text[1:]


def is_name(word):
    """Whether a word keeps its capital letter inside a sentence: God, the
    Lord, Christ, the Spirit, persons and places (NAMES)."""
    word = word.lower().strip(",.;:!?")
    return word in NAMES or any(word.startswith(stem) for stem in NAME_STEMS)


def join_verses(verses):
    """The verses of a range joined with one blank.  A verse that goes on the
    sentence of the one before (which ends in neither ".", "!", "?" nor a
    colon that opens speech) begins in lower case unless its first word is a
    name."""
    out = verses[0]
    for verse in verses[1:]:
        # a verse may open with words in parentheses: the word inside counts
        start = len(verse) - len(verse.lstrip("("))
        first = verse[start:].split(" ")[0]
        if out.rstrip(")")[-1:] not in SENTENCE_END + ":" and not is_name(first):
            verse = verse[:start] + verse[start:start + 1].lower() + verse[start + 1:]
        out += " " + verse
    return out


def drop_conjunction(text, word):
    """The text without its leading conjunction `word` (and a comma after it),
    the next word with a capital letter."""
    if word not in CONJUNCTIONS:
        raise PlanError("%r may not be dropped: not one of the leading conjunctions" % word)
    head, blank, rest = text.partition(" ")
    if head.rstrip(",") != word or not blank:
        raise PlanError("the verse does not begin with %r" % word)
    if rest.split(" ")[0].rstrip(",").lower() in NOT_FIRST:
        raise PlanError("dropping %r leaves %r at the start, which cannot begin a sentence"
                        % (word, rest.split(" ")[0]))
    return capitalise(rest)


def drop_title(text):
    """The text without the psalm's title before the verse proper: the words
    up to the verse mark ("(46:2)") where the Bible file has one, else the
    first sentence when it is a title (holds one of TITLE_WORDS) or the name
    of a Hebrew letter ("Nun", "Aleph.")."""
    m = VERSE_MARK.search(text)
    if m and m.start() > 0:
        return text[m.end():]
    head = text.split(" ")[0].rstrip(".").lower()
    if head in HEBREW_LETTERS:
        return text.split(" ", 1)[1]
    title, dot, rest = text.partition(". ")
    if dot and any(w in TITLE_WORDS for w in words(title)):
        return rest
    raise PlanError('"^" is only for a verse that begins with a psalm\'s title')


def apply_edits(text, edits):
    """The verse text with the plan's edit marks applied."""
    if sum(1 for mark in edits if mark.startswith("-")) > 1:
        raise PlanError("at most one leading conjunction may be dropped")
    for mark in edits:
        if mark == "^":
            text = drop_title(text)
        elif mark == "()":
            if "(" not in text or VERSE_MARK.search(text):
                raise PlanError('"()" is only for words in parentheses')
            text = text.replace("(", "").replace(")", "")
        elif mark.startswith("-") and len(mark) > 1:
            text = drop_conjunction(text, mark[1:])
        elif mark == ".":
            if text[-1:] not in ",;":
                raise PlanError('"." is only for a verse that ends in "," or ";"')
            text = text[:-1] + "."
        elif mark == ",":
            if not COMMA_RUN_ON.search(text):
                raise PlanError('"," is only for a verse with a comma that has no blank after it')
            text = COMMA_RUN_ON.sub(", ", text)
        else:
            raise PlanError("unknown edit mark %r" % mark)
    return text


def sentence_problem(text):
    """Why a verse text is not a whole sentence fit to stand alone, or None."""
    if VERSE_MARK.search(text):
        return 'the verse holds a psalm\'s title and its verse mark: "^" drops them'
    if "(" in text or ")" in text:
        return 'the verse holds words in parentheses: "()" keeps the words without them'
    if "#" in text:
        return 'the verse holds a stray "#"'
    if not text[:1].isupper():
        return "the verse does not begin with a capital letter"
    if text[-1:] not in SENTENCE_END:
        return 'the verse does not end with ".", "!" or "?", so it is no whole sentence'
    return None


def words(text):
    """The words of a text in small letters, with the enclitic "ť" taken off
    ("jestiť" and "jesti", "Jáť" and "já" are one word)."""
    out = []
    for w in WORD.findall(text.lower()):
        if len(w) > 2 and w.endswith("ť"):
            w = w[:-1]
        out.append(w)
    return out


def telling_words(text):
    """The words of a text that tell one saying from another, each cut to its
    first five letters ("milosrdenství" and "milosrdenstvím" are one)."""
    return {w[:5] for w in words(text)} - COMMON


def likeness(a, b):
    """How far two verse texts say the same: the share of the shorter text's
    telling words that the other text has too.  0 when they share fewer than
    three, or when the shared ones are less than a quarter of all the telling
    words of both (a long verse that happens to hold a short one's words)."""
    sa, sb = telling_words(a), telling_words(b)
    shared = len(sa & sb)
    if shared < 3 or shared < len(sa | sb) / 4:
        return 0.0
    return shared / min(len(sa), len(sb))


def shared_words(a, b):
    """(how many telling words two texts share, their share of the shorter
    text's), with no floor: for texts of one chapter."""
    sa, sb = telling_words(a), telling_words(b)
    if not sa or not sb:
        return 0, 0.0
    return len(sa & sb), len(sa & sb) / min(len(sa), len(sb))


def parse_place(place):
    """(abbreviation, chapter, first, last) of a place of any length."""
    book, chapter, first, last = split_reference(place, "place")
    if last < first:
        raise PlanError("place %r runs backward" % place)
    return book, chapter, first, last


def table_rows(path):
    """The rows of one of the project's tables below their header line, as
    (line number, tab-separated fields); blank lines and "#" comments are
    no rows."""
    header = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.strip() == "" or line.startswith("#"):
                continue
            if not header:
                header = True
                continue
            yield number, line.split("\t")


def read_doublets(path=DOUBLETS):
    """The lines of the table of sayings in more than one place: [(name,
    [(abbreviation, chapter, first, last)])]."""
    groups = []
    for number, fields in table_rows(path):
        try:
            places = [parse_place(p) for p in fields[1:]]
        except PlanError as e:
            raise PlanError("%s:%d: %s" % (path, number, e))
        if len(places) < 2:
            raise PlanError("%s:%d: a saying needs two places or more" % (path, number))
        groups.append((fields[0], places))
    return groups


def same_saying(keys, other_keys, groups):
    """The name of the saying of `groups` that two texts (their verse keys
    (abbreviation, chapter, verse)) take from two different places, or None."""
    for name, places in groups:
        for i, (book, chapter, first, last) in enumerate(places):
            mine = [v for b, c, v in keys if (b, c) == (book, chapter) and first <= v <= last]
            if not mine:
                continue
            for j, (book2, chapter2, first2, last2) in enumerate(places):
                if j == i:
                    continue
                theirs = [v for b, c, v in other_keys
                          if (b, c) == (book2, chapter2) and first2 <= v <= last2]
                if not theirs:
                    continue
                if last - first < ALIGNED or last2 - first2 < ALIGNED:
                    return name
                # the point of each verse in its place, from 0 to 1
                scale = (last2 - first2) / (last - first)
                if any(abs(first2 + (v - first) * scale - w) <= ALIGN
                       for v in mine for w in theirs):
                    return name
    return None


def near_reason(text, other, groups):
    """Why two texts of different days are one saying, or None.  Each text is
    (reference, verse text, keys)."""
    reference, verse, keys = text
    other_reference, other_verse, other_keys = other
    if likeness(verse, other_verse) >= NEAR:
        return "says nearly what %s does" % other_reference
    name = same_saying(keys, other_keys, groups)
    if name:
        return "is the same saying as %s (%s)" % (other_reference, name)
    chapters = {(b, c) for b, c, _ in keys} & {(b, c) for b, c, _ in other_keys}
    if chapters:
        gap = min(abs(v - w) for b, c, v in keys for b2, c2, w in other_keys
                  if (b, c) == (b2, c2))
        shared, share = shared_words(verse, other_verse)
        if gap <= NEIGHBOURS and shared >= NEIGHBOUR_WORDS and share >= NEIGHBOUR_SHARE:
            return "says again what its neighbour %s does" % other_reference
        if shared >= SAME_CHAPTER_WORDS and share >= SAME_CHAPTER_SHARE:
            return "says much of what %s of its chapter does" % other_reference
    return None


def opening_problems(verse):
    """[(check, reason)] of a verse text as the reader meets it: its first
    words and its commas."""
    found = []
    first, _, rest = verse.partition(" ")
    first = first.rstrip(",:;.!?")
    if first.lower() in OPENINGS and rest.split(" ")[0].rstrip(",") not in RELATIVES:
        found.append(("opening", '"%s" at the start leaves the reader asking who or what '
                                 "came before" % first))
    head, colon, _ = verse.partition(":")
    if colon and any(w in SAYING_VERBS for w in words(head)) and all(
            w in SAYING for w in words(head)):
        found.append(("speaker", '"%s:" lets someone speak who is not named' % head))
    m = re.search(r"\S*" + COMMA_RUN_ON.pattern + r"\S*", verse)
    if m:
        found.append(("comma", 'no blank after the comma in "%s"' % m.group()))
    return found


def table_size(text):
    return len(text.encode("cp1250"))


def read_plan(path):
    """The plan lines: a list of (line number, date, testament, reference, edits,
    overrides), overrides a dict {check: reason}."""
    entries = []
    header = None
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\r")
        if line.strip() == "" or line.startswith("#"):
            continue
        fields = line.split("\t")
        where = "%s:%d: " % (path, number)
        if header is None:
            if tuple(fields) not in (HEADER, OLD_HEADER):
                raise PlanError(where + "the header must be %s" % "<TAB>".join(HEADER))
            header = fields
            continue
        while len(fields) < len(HEADER):
            fields.append("")
        if len(fields) != len(HEADER):
            raise PlanError(where + "expected date, testament, reference, edits and override, "
                                    "separated by tabs")
        date, testament, reference, edits, override = fields
        try:
            day = datetime.datetime.strptime(date, "%Y-%m-%d").date()
        except ValueError:
            raise PlanError(where + "no date %r (YYYY-MM-DD)" % date)
        if testament not in ("SZ", "NZ"):
            raise PlanError(where + "testament %r is not SZ or NZ" % testament)
        entries.append((number, day, testament, reference, edits.split(),
                        parse_override(override, where)))
    return entries


def parse_override(field, where=""):
    """{check: reason} of a plan line's override field ("check: reason", several
    separated by " | ")."""
    overrides = {}
    if field.strip() == "":
        return overrides
    for part in field.split("|"):
        check, colon, reason = part.partition(":")
        check, reason = check.strip(), reason.strip()
        if not colon or check not in CHECKS:
            raise PlanError(where + 'override %r is not "check: reason" with a check of %s'
                            % (part.strip(), ", ".join(CHECKS)))
        if not reason:
            raise PlanError(where + "override of %s without a reason" % check)
        if check in overrides:
            raise PlanError(where + "%s overridden twice" % check)
        overrides[check] = reason
    return overrides


def choose(plan, bible, year, groups=None):
    """Check the plan against the Bible and every rule of the texts.  Returns
    ({(date, testament): (source text, book abbreviation)}, problems), each
    problem a message that names the day."""
    texts = {}
    problems = []
    used = {}  # verse key -> "date testament" that uses it
    per_book = {}
    refusals = []  # (day, testament, check, reason) a plan override may lift
    verses = []  # (day, testament, verse text) for the likeness of texts
    overrides = {}  # (day, testament) -> {check: reason}
    for number, day, testament, reference, edits, override in plan:
        name = "%s %s" % (day.isoformat(), testament)

        def fail(reason):
            problems.append("%s: %s" % (name, reason))

        if day.year != year:
            fail("the day is not in %d" % year)
            continue
        if (day, testament) in texts:
            fail("a second %s text for the day" % testament)
            continue
        try:
            verse, keys = bible.text(reference)
            abbreviation = parse_reference(reference)[0]
            if bible.testament(abbreviation) != testament:
                raise PlanError("%s is not in the %s" % (
                    reference, {"SZ": "Old Testament", "NZ": "New Testament"}[testament]))
            verse = apply_edits(verse, edits)
        except PlanError as e:
            fail(str(e))
            continue
        problem = sentence_problem(verse)
        if problem:
            fail("%s: %s" % (reference, problem))
            continue
        repeats = [key for key in keys if key in used]
        if repeats:
            fail("%s repeats a verse of %s" % (reference, used[repeats[0]]))
        for key in keys:
            used.setdefault(key, name)
        overrides[(day, testament)] = override
        for check, reason in opening_problems(verse):
            refusals.append((day, testament, check, "%s: %s" % (reference, reason)))
        if not repeats:  # a verse twice is refused above, not again as a near repeat
            abbreviation, chapter, first, last = parse_reference(reference)
            verses.append((day, testament, reference, verse,
                           [(abbreviation, chapter, v) for v in range(first, last + 1)]))
        source = "%s (%s)" % (verse, reference)
        try:
            shaped = textshape.shape(source)
        except textshape.ShapeError as e:
            fail("%s: %s" % (reference, e))
            continue
        size = table_size(shaped)
        if size > LIMITS[testament]:
            fail("%s: %d bytes, more than the %d an %s text may have"
                 % (reference, size, LIMITS[testament], testament))
        if size < SHORTEST:
            fail("%s: %d bytes, fewer than %d" % (reference, size, SHORTEST))
        texts[(day, testament)] = (source, abbreviation)
        per_book[(testament, abbreviation)] = per_book.get((testament, abbreviation), 0) + 1
    # the later of two days that say nearly the same is refused
    if groups is None:
        groups = read_doublets()
    verses.sort(key=lambda v: (v[0], v[1] != "SZ"))
    for i, (day, testament, reference, verse, keys) in enumerate(verses):
        for other_day, other_testament, other_reference, other, other_keys in verses[:i]:
            if other_day == day:
                continue
            reason = near_reason((reference, verse, keys), (other_reference, other, other_keys),
                                 groups)
            if reason:
                refusals.append((day, testament, "near", "%s %s (%s %s)" % (
                    reference, reason, other_day.isoformat(), other_testament)))
    lifted = set()
    for day, testament, check, reason in sorted(refusals):
        if check in overrides.get((day, testament), {}):
            lifted.add((day, testament, check))
        else:
            problems.append("%s %s: %s [%s]" % (day.isoformat(), testament, reason, check))
    for (day, testament), override in sorted(overrides.items()):
        for check in sorted(override):
            if (day, testament, check) not in lifted:
                problems.append("%s %s: override of %s, but the text passes that check"
                                % (day.isoformat(), testament, check))
    day = datetime.date(year, 1, 1)
    while day.year == year:
        for testament in ("SZ", "NZ"):
            if (day, testament) not in texts and not any(
                    p.startswith("%s %s:" % (day.isoformat(), testament)) for p in problems):
                problems.append("%s %s: no text for the day" % (day.isoformat(), testament))
        day += datetime.timedelta(days=1)
    days = 366 if calendar.isleap(year) else 365
    for (testament, abbreviation), count in sorted(per_book.items()):
        if count > days // BOOK_SHARE:
            problems.append("%s: %d %s texts from %s, more than 1/%d of the year's %d"
                            % (year, count, testament, abbreviation, BOOK_SHARE, days))
    return texts, problems


def plan_verses(plan):
    """{(day, testament): {(book abbreviation, chapter, verse)}} of the plan's
    lines, the keys from the references alone, and the lines whose reference
    cannot be read: [(line number, reason)]."""
    verses = {}
    unread = []
    for number, day, testament, reference, _, _ in plan:
        try:
            abbreviation, chapter, first, last = parse_reference(reference)
        except PlanError as e:
            unread.append((number, str(e)))
            continue
        verses.setdefault((day, testament), set()).update(
            (abbreviation, chapter, v) for v in range(first, last + 1))
    return verses, unread


def cross_year(plan, year, other, other_name):
    """A year's plan held against the plan of another year.  Returns
    (problems, figures): a verse on the same day and month in both years is
    refused, and so is a share of texts with a verse of the other year above
    one in SHARED_SHARE; figures is a dict of "texts", "shared" (the texts
    that share a verse, [(day, testament, reference, the other year's
    days)]) and "same date" (the texts among them on the same day)."""
    # a reference of its own that cannot be read is refused by `choose`
    mine, _ = plan_verses([line for line in plan if line[1].year == year])
    theirs, unread = plan_verses(other)
    references = {(day, testament): reference
                  for _, day, testament, reference, _, _ in plan if day.year == year}
    where = {}  # verse -> the other year's "date testament" that have it
    for (day, testament), keys in theirs.items():
        for key in keys:
            where.setdefault(key, []).append((day, testament))
    problems = ["%s:%d: %s" % (other_name, number, reason) for number, reason in unread]
    shared = []
    same_date = []
    for (day, testament), keys in sorted(mine.items(), key=lambda k: (k[0][0], k[0][1] != "SZ")):
        days = sorted({d for key in keys for d in where.get(key, [])},
                      key=lambda d: (d[0], d[1] != "SZ"))
        if not days:
            continue
        reference = references[(day, testament)]
        shared.append((day, testament, reference, days))
        for other_day, other_testament in days:
            if (other_day.month, other_day.day) == (day.month, day.day):
                same_date.append((day, testament))
                problems.append("%s %s: %s shares a verse with %s %s, the same day in %s"
                                % (day.isoformat(), testament, reference, other_day.isoformat(),
                                   other_testament, other_name))
                break
    if len(shared) * SHARED_SHARE > len(mine):
        problems.append("%d: %d of %d texts share a verse with %s, more than one in %d"
                        % (year, len(shared), len(mine), other_name, SHARED_SHARE))
    return problems, {"texts": len(mine), "shared": shared, "same date": same_date}


def other_year_plans(plan_path, year):
    """The plans of the other years beside a year's plan: [(year, path)]."""
    folder = os.path.dirname(os.path.abspath(plan_path))
    found = []
    for name in sorted(os.listdir(folder)):
        m = PLAN_FILE.match(name)
        if m and int(m.group(1)) != year:
            found.append((int(m.group(1)), os.path.join(folder, name)))
    return found


def overlap_report(other_name, figures):
    texts, shared = figures["texts"], figures["shared"]
    out = ["%s: %d of %d texts share a verse (%.1f %%, at most one in %d), %d on the same day"
           % (other_name, len(shared), texts, 100.0 * len(shared) / texts if texts else 0.0,
              SHARED_SHARE, len(figures["same date"]))]
    for day, testament, reference, days in shared:
        out.append("  %s %s %s: also %s" % (day.isoformat(), testament, reference,
                                            ", ".join("%s %s" % (d.isoformat(), t)
                                                      for d, t in days)))
    return "\n".join(out)


def read_best_loved(path=BEST_LOVED):
    """The verses learned by heart: [(reference, year that is to carry it)]."""
    listed = []
    for number, fields in table_rows(path):
        try:
            parse_reference(fields[0])
            year = int(fields[1])
        except (PlanError, IndexError, ValueError) as e:
            raise PlanError("%s:%d: %s" % (path, number, e if isinstance(e, PlanError) else
                                           "expected reference, year and opening"))
        listed.append((fields[0], year))
    return listed


def best_loved(listed, plans):
    """Which of the verses learned by heart the years' plans hold.  `plans` is
    {year: plan lines}.  A verse is there when one text of a year holds all
    its verses.  Returns (problems, report): more than one verse in
    BEST_LOVED_SHARE missing from all the years is refused."""
    found = {}  # reference -> the years that have it
    for year, plan in sorted(plans.items()):
        texts, _ = plan_verses([line for line in plan if line[1].year == year])
        for reference, _ in listed:
            abbreviation, chapter, first, last = parse_reference(reference)
            keys = {(abbreviation, chapter, v) for v in range(first, last + 1)}
            if any(keys <= held for held in texts.values()):
                found.setdefault(reference, []).append(year)
    missing = [(r, y) for r, y in listed if r not in found]
    elsewhere = [(r, y) for r, y in listed if r in found and y in plans and y not in found[r]]
    out = ["best-loved verses: %d listed, %d missing from %s (at most one in %d)" % (
        len(listed), len(missing), " and ".join(str(y) for y in sorted(plans)), BEST_LOVED_SHARE)]
    for reference, year in missing:
        out.append("  missing: %s (for %d)" % (reference, year))
    for reference, year in elsewhere:
        out.append("  in %s, not in %d: %s" % (
            " and ".join(str(y) for y in found[reference]), year, reference))
    problems = []
    if len(missing) * BEST_LOVED_SHARE > len(listed):
        problems.append("%d of the %d best-loved verses are missing from %s, more than one in %d"
                        % (len(missing), len(listed), " and ".join(str(y) for y in sorted(plans)),
                           BEST_LOVED_SHARE))
    return problems, "\n".join(out)


def source_file(texts, year, plan_name):
    lines = [
        "# Daily texts of %d: one Old Testament (SZ) and one New Testament (NZ) text a day." % year,
        "# Bible of Kralice (1613), public domain. Written by choose_texts.py from %s;" % plan_name,
        "# change the plan and run the tool again rather than editing this file.",
    ]
    for (day, testament) in sorted(texts, key=lambda k: (k[0], k[1] != "SZ")):
        lines.append("%s %s %s" % (day.strftime("%m-%d"), testament, texts[(day, testament)][0]))
    return "\n".join(lines) + "\n"


def report(texts, bible, table):
    out = []
    for testament, title in (("SZ", "Old Testament"), ("NZ", "New Testament")):
        mine = [(k[0], v) for k, v in texts.items() if k[1] == testament]
        counts = {}
        for _, (_, abbreviation) in mine:
            counts[abbreviation] = counts.get(abbreviation, 0) + 1
        out.append("%s (%s): %d texts from %d books" % (title, testament, len(mine), len(counts)))
        for abbreviation in bible.order:
            if abbreviation in counts:
                out.append("  %-7s %3d" % (abbreviation, counts[abbreviation]))
        sized = sorted((table_size(textshape.shape(source)), day, source)
                       for day, (source, _) in mine)
        for label, (size, day, source) in (("shortest", sized[0]), ("longest", sized[-1])):
            out.append("  %s: %d bytes, %s: %s" % (label, size, day.isoformat(), source))
    out.append("table: %d bytes, %d entries, %d of them empty" % (
        len(table), table.count(0), table.count(0) - len(texts)))
    return "\n".join(out)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--year", type=int, default=YEAR, help="the edition year (default: %(default)s)")
    p.add_argument("--plan", help="reading plan (default: plan<year>.tsv beside this tool)")
    p.add_argument("--bible", default=DEFAULT_BIBLE,
                   help="folder with bkr.tsv and books.tsv (default: %(default)s)")
    p.add_argument("--output", help="texts to write (default: <year>.txt beside this tool)")
    p.add_argument("--other-year-plan", action="append", metavar="PATH",
                   help="the plan of another year to hold this one against (may be given "
                        "more than once; default: every other planYYYY.tsv beside the plan)")
    p.add_argument("--no-other-year", action="store_true",
                   help="hold the plan against no other year")
    args = p.parse_args()
    plan_path = args.plan or os.path.join(HERE, PLAN_NAME % args.year)
    output = args.output or os.path.join(HERE, TEXTS_NAME % args.year)
    if args.no_other_year:
        others = []
    elif args.other_year_plan:
        others = [(None, path) for path in args.other_year_plan]
    else:
        others = other_year_plans(plan_path, args.year)
    try:
        bible = Bible(args.bible)
        plan = read_plan(plan_path)
        other_plans = [(os.path.basename(path), read_plan(path)) for _, path in others]
    except (OSError, UnicodeDecodeError, IndexError, ValueError, PlanError) as e:
        sys.stderr.write("error: %s\n" % e)
        return 1
    try:
        groups = read_doublets()
        listed = read_best_loved()
    except (OSError, UnicodeDecodeError, PlanError) as e:
        sys.stderr.write("error: %s\n" % e)
        return 1
    texts, problems = choose(plan, bible, args.year, groups)
    overlaps = []
    years = {args.year: plan}
    for name, other in other_plans:
        found, figures = cross_year(plan, args.year, other, name)
        problems += found
        overlaps.append(overlap_report(name, figures))
        if other:
            years.setdefault(other[0][1].year, other)
    # the bound holds for the years together; a draft without them is only told
    found, loved = best_loved(listed, years)
    if other_plans:
        problems += found
    overlaps.append(loved)
    if problems:
        for problem in problems:
            sys.stderr.write("error: %s\n" % problem)
        for overlap in overlaps:
            sys.stderr.write(overlap + "\n")
        sys.stderr.write("%d problems; %s not written\n" % (len(problems), output))
        return 1
    data = source_file(texts, args.year, os.path.basename(plan_path))
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write(data)
    # read the written file back as the table generator does
    try:
        table = build_table.table_bytes(textshape.read_texts(output), args.year, True, output)
    except textshape.ShapeError as e:
        sys.stderr.write("error: %s\n" % e)
        return 1
    print(report(texts, bible, table))
    for overlap in overlaps:
        print(overlap)
    if not other_plans and not args.no_other_year:
        print("no plan of another year beside %s to hold this one against" % plan_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
