"""What the document scripts of the ONVIF bodies share: the envelope a receiver writes back after
dropping what it does not keep, and the comparison of two envelopes element by element."""

import xml.etree.ElementTree as ET


def expected(root, dropped):
    """The envelope as the receiver writes it back."""
    copy = ET.fromstring(ET.tostring(root))
    originals = list(root.iter())
    copies = list(copy.iter())
    parents = {c: p for p in copy.iter() for c in p}
    for element, whole in dropped:
        target = copies[next(i for i, e in enumerate(originals) if e is element)]
        if whole:
            parents[target].remove(target)
        else:
            for child in list(target):
                target.remove(child)
    return copy


def same_text(a, b):
    a, b = (a or '').strip(), (b or '').strip()
    if a == b:
        return True
    try:
        return float(a) == float(b)
    except ValueError:
        return False


def walk(element):
    """Elements in document order: (namespace, local name, text, attributes)."""
    for e in element.iter():
        ns, name = e.tag[1:].split('}', 1)
        yield ns, name, (e.text or '').strip() if len(e) == 0 else '', e.attrib


def compare(expected_root, found):
    a, b = list(walk(expected_root)), list(walk(found))
    for x, y in zip(a, b):
        if x[0] != y[0] or x[1] != y[1]:
            return 'expected {%s}%s, found {%s}%s' % (x[0], x[1], y[0], y[1])
        if not same_text(x[2], y[2]):
            return '%s: expected text "%s", found "%s"' % (x[1], x[2], y[2])
        if set(x[3]) != set(y[3]) or any(not same_text(x[3][k], y[3][k]) for k in x[3]):
            return '%s: expected attributes %s, found %s' % (x[1], x[3], y[3])
    if len(a) != len(b):
        return 'expected %d elements, found %d: %s' % (len(a), len(b), [x[1] for x in b])
    return None
