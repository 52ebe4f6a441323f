#!/usr/bin/env python3
"""Compares XML documents pairwise over expanded element names, attributes and texts, with the
standard library's parser alone. Prefixes may differ: element and attribute names are compared
expanded, and an attribute value of the form prefix:name whose prefix is declared where it stands
(a QName, such as an analytics module's Type) is compared as {namespace}name. Text that is only
white space counts as none; comments are not compared.

Usage: compare_xml.py <expected> <actual> [<expected> <actual> ...]. Prints each difference and
exits with 1 when there is one, 0 when every pair agrees."""

import re
import sys
import xml.etree.ElementTree as ET

QNAME = re.compile(r'^([A-Za-z_][\w.-]*):([A-Za-z_][\w.-]*)$')


def load(path):
    """The root element and, per element, the prefixes declared where it stands."""
    scopes = {}
    stack = [{}]
    pending = {}
    root = None
    for event, item in ET.iterparse(path, events=('start-ns', 'start', 'end')):
        if event == 'start-ns':
            prefix, uri = item
            pending[prefix] = uri
        elif event == 'start':
            scope = dict(stack[-1])
            scope.update(pending)
            pending = {}
            stack.append(scope)
            scopes[item] = scope
            if root is None:
                root = item
        else:
            stack.pop()
    return root, scopes


def attributes(element, scopes):
    out = {}
    for name, value in element.attrib.items():
        m = QNAME.match(value)
        if m and m.group(1) in scopes[element]:
            value = '{%s}%s' % (scopes[element][m.group(1)], m.group(2))
        out[name] = value
    return out


def text_of(value):
    if value is None or not value.strip():
        return ''
    return value


def compare(expected, actual, path, out):
    want_el, want_scopes = expected
    got_el, got_scopes = actual

    def walk(a, b, path):
        here = '%s/%s' % (path, a.tag)
        if a.tag != b.tag:
            out.append('%s: element %s where %s was expected' % (path, b.tag, a.tag))
            return
        want_attr, got_attr = attributes(a, want_scopes), attributes(b, got_scopes)
        if want_attr != got_attr:
            out.append('%s: attributes %r where %r were expected' % (here, got_attr, want_attr))
        if text_of(a.text) != text_of(b.text):
            out.append('%s: text %r where %r was expected' % (here, b.text, a.text))
        if text_of(a.tail) != text_of(b.tail):
            out.append('%s: text after it %r where %r was expected' % (here, b.tail, a.tail))
        want, got = list(a), list(b)
        for i, (x, y) in enumerate(zip(want, got)):
            walk(x, y, '%s[%d]' % (here, i))
        if len(want) != len(got):
            out.append('%s: %d children where %d were expected' % (here, len(got), len(want)))

    walk(want_el, got_el, path)


def main(args):
    if not args or len(args) % 2:
        sys.stderr.write('usage: compare_xml.py <expected> <actual> ...\n')
        return 2
    differences = []
    for expected, actual in zip(args[0::2], args[1::2]):
        found = []
        try:
            compare(load(expected), load(actual), '', found)
        except ET.ParseError as e:
            found.append('cannot parse: %s' % e)
        differences += ['%s: %s' % (actual, d) for d in found]
    for d in differences:
        print(d)
    return 1 if differences else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
