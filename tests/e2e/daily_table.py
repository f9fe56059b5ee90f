"""The viewer's table of daily texts as the build writes its bytes
(daily_text_table_<year>.bin): 12 months of 31 day slots, two texts a slot,
the SZ text and then the NZ text, each ended by a NUL byte."""

SLOTS = 12 * 31 * 2


def table_text(path, day, month, kind):
    """The bytes of the SZ or NZ text of a day in the table at path (empty
    where the table has none); ValueError for what names no slot of a
    table."""
    with open(path, "rb") as f:
        entries = f.read().split(b"\0")[:-1]
    if len(entries) != SLOTS:
        raise ValueError("%s holds %d entries, not %d" % (path, len(entries), SLOTS))
    if not 1 <= month <= 12 or not 1 <= day <= 31 or kind not in ("SZ", "NZ"):
        raise ValueError("%s has no slot for %d.%d. %s" % (path, day, month, kind))
    return entries[((month - 1) * 31 + day - 1) * 2 + (kind == "NZ")]
