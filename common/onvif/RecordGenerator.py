#!/usr/bin/env python3
"""Turns a record description (*.records) into C++: data classes, token classes, enumeration
tables and the descriptors that ZRN_RecordEngine reads and writes the records by.

For a description Name.records it writes, into the output folder:
  Name.h        the data classes (plain data members) and the catalogue getter;
  NameTables.h  the token classes and the enumeration tables;
  Name.cpp      the tables, the descriptors and the classes' Read, Write and destructors.
Generated files are never edited by hand; the build writes them again when the description, an
imported description or this script changes.

The description format
----------------------
Lines; "#" starts a comment. A directive starts at the beginning of a line; its body is the
indented lines under it, entries separated by ";" (an entry may run over several lines; commas
are only separators of words).

  import <folder>/<Name>.records
      Makes the classes and enumeration tables of another description known here (paths are
      relative to common/, or to this file's folder).

  namespace <ZRN_NAMESPACE_...> | "<uri>" | none [also <ZRN_NAMESPACE_...> | "<uri>"]
      The namespace of the rows of the classes and tables that follow (a family of records).
      With "also", every row in the family's namespace is accepted on reading in the second
      namespace too (an older version of a service): the table repeats such rows after its own,
      with the same identifiers, so writing keeps the first namespace.

  enum <Table> [namespace <ns>]
      "<text>" <value>, ...          the rows, values 0, 1, 2 ... in row order

  table <TokenClass>
      "<name>" [namespace <ns>] [<Class> | row] [alias "<name of an earlier row>"]; ...
      A token class of its own (element names for lookups and for hand-written code). Rows are
      numbered 0, 1, 2 ... except an alias, which takes the number of the row it names (it is read
      as that row and never written). A row that names a class makes the table a kind table:
      GetKind(identifier) gives that class's descriptor (null for a row that names none, written
      "row"), and the token class numbers its kinds: k<name> = identifier, kKindCount.

  class <Class> [: <BaseClass>] refuse|skip [token <TokenClass>] [hook read] [hook write]
      <member>; <member>; ...
      A data class and its token class (named ZRN_Token + the class name without "ZRN_", unless
      given). Members stand in table order; an empty body is a class with an empty table. A class
      that refuses answers 602 for an unknown child; one that skips passes over it with its
      content. "hook read" / "hook write" leave that operation to a hand-written source file (which
      may call ZRN_RecordEngine for the shared part).

  family <Family> refuse|skip [hook read] [hook write]
      <member>; <member>; ...
      The shape that several classes share (the same rows, the same mode): declares no class.
      A member kind may be the placeholder <T>, which each class of the family names.

  member <Family> <Class> [<T's class>]
      One class of a family, in the namespace of the family: the family's members, with <T>
      standing for the class given (required exactly when the family uses <T>).

  A member:
      "<name>" <kind> [attribute] [optional] [secret] [namespace <ns>] [(base)] [as <field>]
               [default <C++ literal>] [also "<other name>"]... [with <carried attribute>]...
      content <simple kind> [optional] [as <field>]       the element's own text (no row)
      base rows <first> to <last>                         rows of the base class, in its order
  Kinds:
      string | int | unsigned | float | bool | duration | date-time | QName
      enumeration <Table>
      <Class>                            an owned record (ZRN_XmlBinaryInclude: the XOP include)
      list of <simple kind | enumeration <Table> | <Class>>   one element per item
      string list | QName list           one element, items separated by blanks
      row                                a row without a member (such a child is unknown)
  Words after the kind:
      attribute      an attribute of the record's element (written before any child);
      optional       the class keeps a present flag (m_<field>Present): set by the constructor,
                     cleared by Read and set for what it meets, obeyed by Write; on a record it
                     only repeats that a null record is not written (no flag);
      secret         the member holds a password or key: users keep it out of logs;
      namespace      the row's namespace when not the family's; an attribute is written and read
                     with a namespace exactly when it names one;
      (base)         the row repeats the base class's member of that name (no new member);
      as             the data member's name (default: m_ + the name, other characters as "_");
      also           another name of the child element, read as this member and never written (a
                     name that devices or an older description use beside the standard one);
      with "<name>" <simple kind> attribute [optional] [namespace <ns>] [as <field>] [from <Table>]
                     an attribute carried by this member's element; its present flag tells what the
                     last element read held (Read does not clear it).
"""

import argparse
import os
import re
import sys

SIMPLE_KINDS = {
    'string': ('STRING', 'std::wstring', None),
    'int': ('INT', 'int32_t', '0'),
    'unsigned': ('UNSIGNED', 'uint32_t', '0u'),
    'float': ('FLOAT', 'float', '0.0f'),
    'bool': ('BOOL', 'bool', 'false'),
    'duration': ('DURATION', 'ZRN_Duration', None),
    'date-time': ('DATE_TIME', 'ZRN_Timestamp', None),
    'QName': ('QNAME', 'ZRN_XsQName', None),
}
ATTRIBUTE_KINDS = {'STRING', 'INT', 'UNSIGNED', 'FLOAT', 'BOOL', 'QNAME', 'STRINGS'}
INCLUDE_CLASS = 'ZRN_XmlBinaryInclude'


class DescriptionError(Exception):
    pass


class Member:
    def __init__(self):
        self.name = None          # XML local name
        self.kind = None          # engine kind (without prefix)
        self.ctype = None
        self.default = None
        self.record = None        # class name for record kinds
        self.enum = None          # table name for enumeration kinds
        self.attribute = False
        self.optional = False
        self.secret = False
        self.namespace = None     # explicit namespace: constant name, or 'none'
        self.base = False         # repeats a base member
        self.field = None
        self.carried = []         # members carried as attributes of this member's element
        self.also = []            # other element names read as this member
        self.is_carried = False
        self.content = False
        self.row = -1
        self.owner = None         # class that declares the data member
        self.table = None         # carried attributes: the token class that names them


class ClassDef:
    def __init__(self, name, base, skip, token, hooks, namespace, source, alias=None):
        self.name = name
        self.base = base
        self.skip = skip
        self.token = token
        self.hooks = hooks
        self.namespace = namespace
        self.members = []
        self.source = source
        self.alias = alias        # the namespace also accepted for rows of the family's namespace


class TableDef:
    def __init__(self, name, namespace, source, alias=None):
        self.name = name
        self.namespace = namespace
        self.rows = []            # (name, namespace or None, class or None, identifier)
        self.source = source
        self.alias = alias
        self.kinds = False        # a kind table

    def identifiers(self):
        return max((r[3] for r in self.rows), default=-1) + 1


def alias_rows(rows, family, alias):
    """The rows (name, identifier, namespace) a family's second namespace adds."""
    if alias is None:
        return []
    return [(name, ident, alias) for (name, ident, ns) in rows if ns == family]


class EnumDef:
    def __init__(self, name, namespace, source):
        self.name = name
        self.namespace = namespace
        self.rows = []            # (text, value)
        self.source = source


class Description:
    def __init__(self, path, include_folder):
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.include_folder = include_folder
        self.imports = []
        self.classes = []
        self.tables = []
        self.enums = []


# ---- Reading a description ----

TOKEN_RE = re.compile(r'"([^"]*)"|([^\s,;"]+)|(;)')


def tokenize(text, where):
    tokens = []
    pos = 0
    while pos < len(text):
        m = TOKEN_RE.search(text, pos)
        if not m:
            break
        gap = text[pos:m.start()]
        if gap.strip(' \t\r\n,'):
            raise DescriptionError('%s: cannot read "%s"' % (where, gap.strip()))
        if m.group(1) is not None:
            tokens.append(('str', m.group(1)))
        elif m.group(3):
            tokens.append((';', ';'))
        else:
            tokens.append(('word', m.group(2)))
        pos = m.end()
    if text[pos:].strip(' \t\r\n,'):
        raise DescriptionError('%s: cannot read "%s"' % (where, text[pos:].strip()))
    return tokens


def strip_comment(line):
    out = []
    quoted = False
    for c in line:
        if c == '"':
            quoted = not quoted
        if c == '#' and not quoted:
            break
        out.append(c)
    return ''.join(out).rstrip()


def split_entries(tokens):
    entries, current = [], []
    for t in tokens:
        if t[0] == ';':
            if current:
                entries.append(current)
            current = []
        else:
            current.append(t)
    if current:
        entries.append(current)
    return entries


class Cursor:
    def __init__(self, tokens, where):
        self.tokens = tokens
        self.i = 0
        self.where = where

    def more(self):
        return self.i < len(self.tokens)

    def peek(self):
        return self.tokens[self.i] if self.more() else (None, None)

    def take(self, what='a word'):
        if not self.more():
            raise DescriptionError('%s: %s expected' % (self.where, what))
        t = self.tokens[self.i]
        self.i += 1
        return t

    def word(self, what='a word'):
        t = self.take(what)
        if t[0] != 'word':
            raise DescriptionError('%s: %s expected, "%s" found' % (self.where, what, t[1]))
        return t[1]

    def string(self, what='a quoted name'):
        t = self.take(what)
        if t[0] != 'str':
            raise DescriptionError('%s: %s expected, %s found' % (self.where, what, t[1]))
        return t[1]

    def accept(self, word):
        if self.more() and self.tokens[self.i] == ('word', word):
            self.i += 1
            return True
        return False


class Generator:
    def __init__(self, source_root):
        self.source_root = source_root
        self.loaded = {}
        self.dependencies = set()
        self.namespaces = self.read_namespaces()

    def read_namespaces(self):
        path = os.path.join(self.source_root, 'common', 'xml', 'NamespaceUris.cpp')
        with open(path, encoding='utf-8') as f:
            text = f.read()
        found = {}
        for m in re.finditer(r'const\s+std::wstring\s+(ZRN_NAMESPACE_\w+)\s*=\s*L"([^"]*)"', text, re.S):
            found[m.group(1)] = m.group(2)
        if not found:
            raise DescriptionError('%s: no namespace constants found' % path)
        self.dependencies.add(os.path.abspath(path))
        return found

    def namespace_of(self, cursor):
        t = cursor.take('a namespace')
        if t[0] == 'str':
            for name, uri in self.namespaces.items():
                if uri == t[1]:
                    return name
            raise DescriptionError('%s: no namespace constant holds "%s"' % (cursor.where, t[1]))
        if t[1] == 'none':
            return 'none'
        if t[1] not in self.namespaces:
            raise DescriptionError('%s: unknown namespace %s' % (cursor.where, t[1]))
        return t[1]

    def resolve_import(self, name, here):
        for candidate in (os.path.join(self.source_root, 'common', name), os.path.join(here, name)):
            if os.path.isfile(candidate):
                return os.path.abspath(candidate)
        raise DescriptionError('%s: import %s not found' % (here, name))

    def load(self, path):
        path = os.path.abspath(path)
        if path in self.loaded:
            return self.loaded[path]
        desc = Description(path, os.path.basename(os.path.dirname(path)))
        self.loaded[path] = desc
        self.dependencies.add(path)
        with open(path, encoding='utf-8') as f:
            lines = f.read().split('\n')
        blocks = []  # (line number, header, body text)
        for number, raw in enumerate(lines, 1):
            line = strip_comment(raw)
            if not line.strip():
                continue
            if line[0] in ' \t':
                if not blocks:
                    raise DescriptionError('%s:%d: indented line outside a directive' % (path, number))
                blocks[-1][2].append(line)
            else:
                blocks.append((number, line, []))
        namespace = None
        alias = None
        families = {}
        for number, header, body in blocks:
            where = '%s:%d' % (path, number)
            cursor = Cursor(tokenize(header, where), where)
            directive = cursor.word('a directive')
            body_tokens = tokenize(' '.join(body), where) if body else []
            if directive == 'import':
                if body:
                    raise DescriptionError('%s: import has no body' % where)
                desc.imports.append(self.load(self.resolve_import(cursor.word('a description'), os.path.dirname(path))))
            elif directive == 'namespace':
                namespace = self.namespace_of(cursor)
                alias = self.namespace_of(cursor) if cursor.accept('also') else None
                if alias is not None and namespace in (None, 'none'):
                    raise DescriptionError('%s: "also" needs a namespace to stand beside' % where)
            elif directive == 'enum':
                self.read_enum(desc, cursor, body_tokens, namespace, where)
            elif directive == 'table':
                self.read_table(desc, cursor, body_tokens, namespace, where, alias)
            elif directive == 'class':
                self.read_class(desc, cursor, body_tokens, namespace, where, alias)
            elif directive == 'family':
                self.read_family(families, cursor, body_tokens, namespace, where, alias)
            elif directive == 'member':
                if body:
                    raise DescriptionError('%s: member has no body' % where)
                self.read_family_member(desc, families, cursor, where)
            else:
                raise DescriptionError('%s: unknown directive %s' % (where, directive))
            if cursor.more():
                raise DescriptionError('%s: unexpected "%s"' % (where, cursor.peek()[1]))
        return desc

    def read_enum(self, desc, cursor, body, namespace, where):
        name = cursor.word('the table name')
        ns = None
        if cursor.accept('namespace'):
            ns = self.namespace_of(cursor)
        enum = EnumDef(name, ns, where)
        c = Cursor([t for t in body if t[0] != ';'], where)
        while c.more():
            text = c.string('an enumeration text')
            value = c.word('a value')
            if not re.fullmatch(r'-?\d+', value) or int(value) != len(enum.rows):
                raise DescriptionError('%s: %s "%s" has value %s where %d belongs' %
                                       (where, name, text, value, len(enum.rows)))
            enum.rows.append(text)
        desc.enums.append(enum)

    def read_table(self, desc, cursor, body, namespace, where, alias=None):
        table = TableDef(cursor.word('the token class'), namespace, where, alias)
        for entry in split_entries(body):
            c = Cursor(entry, where)
            name = c.string('a row name')
            ns, kind, ident = namespace, None, None
            while c.more():
                if c.accept('namespace'):
                    ns = self.namespace_of(c)
                elif c.accept('alias'):
                    other = c.string('the name of an earlier row')
                    found = [r for r in table.rows if r[0] == other]
                    if not found:
                        raise DescriptionError('%s: %s has no earlier row "%s"' % (where, table.name, other))
                    ident, kind = found[0][3], found[0][2]
                elif c.accept('row'):
                    table.kinds = True
                else:
                    kind = c.word('a class')
                    table.kinds = True
            if any(r[0] == name and r[1] == ns for r in table.rows):
                raise DescriptionError('%s: %s names "%s" twice' % (where, table.name, name))
            table.rows.append((name, ns, kind, table.identifiers() if ident is None else ident))
        desc.tables.append(table)

    def read_class(self, desc, cursor, body, namespace, where, alias=None):
        name = cursor.word('the class name')
        base = None
        if cursor.accept(':'):
            base = cursor.word('the base class')
        mode = cursor.word('refuse or skip')
        if mode not in ('refuse', 'refused', 'skip', 'skipped'):
            raise DescriptionError('%s: %s: refuse or skip expected, %s found' % (where, name, mode))
        token = None
        hooks = set()
        while cursor.more():
            if cursor.accept('token'):
                token = cursor.word('the token class')
            elif cursor.accept('hook'):
                hook = cursor.word('read or write')
                if hook not in ('read', 'write'):
                    raise DescriptionError('%s: hook read or hook write expected' % where)
                hooks.add(hook)
            else:
                raise DescriptionError('%s: unexpected "%s"' % (where, cursor.peek()[1]))
        if token is None:
            if not name.startswith('ZRN_'):
                raise DescriptionError('%s: class names start with ZRN_' % where)
            token = 'ZRN_Token' + name[4:]
        cls = ClassDef(name, base, mode.startswith('skip'), token, hooks, namespace, where, alias)
        for entry in split_entries(body):
            self.read_member(cls, Cursor(entry, where))
        desc.classes.append(cls)

    def read_family(self, families, cursor, body, namespace, where, alias):
        name = cursor.word('the family name')
        if name in families:
            raise DescriptionError('%s: family %s declared twice' % (where, name))
        header = []
        while cursor.more():
            header.append(cursor.take())
        families[name] = (header, body, namespace, alias)

    def read_family_member(self, desc, families, cursor, where):
        family = cursor.word('a family')
        if family not in families:
            raise DescriptionError('%s: no family %s declared before' % (where, family))
        header, body, namespace, alias = families[family]
        name = cursor.word('the class name')
        typed = cursor.word('the class of <T>') if cursor.more() else None
        uses = any(t == ('word', '<T>') for t in body)
        if uses and typed is None:
            raise DescriptionError('%s: %s of family %s needs the class of <T>' % (where, name, family))
        if typed is not None and not uses:
            raise DescriptionError('%s: family %s has no <T> for %s' % (where, family, typed))
        members = [('word', typed) if t == ('word', '<T>') else t for t in body]
        self.read_class(desc, Cursor([('word', name)] + header, where), members, namespace, where, alias)

    def read_kind(self, member, c):
        w = c.word('a kind')
        if w == 'list':
            if not c.accept('of'):
                raise DescriptionError('%s: "list of" expected' % c.where)
            w = c.word('a kind')
            if w == 'string':
                member.kind, member.ctype = 'STRING_LIST', 'std::vector<std::wstring>'
            elif w == 'int':
                member.kind, member.ctype = 'INT_LIST', 'std::vector<int32_t>'
            elif w == 'enumeration':
                member.kind, member.ctype, member.enum = 'ENUM_LIST', 'std::vector<int32_t>', c.word('a table')
            elif w.startswith('ZRN_') and w != INCLUDE_CLASS:
                member.kind, member.record = 'RECORD_LIST', w
                member.ctype = 'ZRN_RecordList<%s>' % w
            else:
                raise DescriptionError('%s: no lists of %s' % (c.where, w))
        elif w == 'row':
            member.kind = 'ROW'
        elif w == 'enumeration':
            member.kind, member.ctype, member.default, member.enum = 'ENUM', 'int32_t', '-1', c.word('a table')
        elif w in SIMPLE_KINDS:
            kind, ctype, default = SIMPLE_KINDS[w]
            if c.accept('list'):
                if w == 'string':
                    member.kind, member.ctype = 'STRINGS', 'std::deque<std::wstring>'
                elif w == 'QName':
                    member.kind, member.ctype = 'QNAMES', 'std::deque<ZRN_XsQName>'
                else:
                    raise DescriptionError('%s: no %s list' % (c.where, w))
            else:
                member.kind, member.ctype, member.default = kind, ctype, default
        elif w == INCLUDE_CLASS:
            member.kind, member.ctype = 'INCLUDE', 'std::unique_ptr<ZRN_XmlBinaryInclude>'
        elif w.startswith('ZRN_'):
            member.kind, member.record = 'RECORD', w
            member.ctype = 'ZRN_RecordPtr<%s>' % w
        else:
            raise DescriptionError('%s: unknown kind %s' % (c.where, w))

    def read_words(self, member, c, carried):
        while c.more():
            if c.peek() == ('word', 'with'):
                return
            w = c.word()
            if w == 'attribute':
                member.attribute = True
            elif w == 'optional':
                member.optional = True
            elif w == 'secret':
                member.secret = True
            elif w == 'namespace':
                member.namespace = self.namespace_of(c)
            elif w == '(base)':
                member.base = True
            elif w == 'as':
                member.field = c.word('a field name')
            elif w == 'default':
                member.default = c.word('a value')
            elif w == 'also' and not carried:
                member.also.append(c.string('another element name'))
            elif w == 'from' and carried:
                member.table = c.word('a table')
            else:
                raise DescriptionError('%s: unexpected "%s" in %s' % (c.where, w, member.name))

    def read_member(self, cls, c):
        first = c.take('a member')
        if first == ('word', 'base') or first == ('word', '(base'):
            c.accept('rows')
            low = c.word('a row number')
            c.word('to')
            high = c.word('a row number').rstrip(')')
            member = Member()
            member.kind = 'BASE_ROWS'
            member.name = (int(low), int(high))
            cls.members.append(member)
            return
        member = Member()
        member.owner = cls.name
        if first == ('word', 'content'):
            member.content = True
            member.name = None
            self.read_kind(member, c)
        elif first[0] == 'str':
            member.name = first[1]
            self.read_kind(member, c)
        else:
            raise DescriptionError('%s: a member starts with its quoted name, not %s' % (c.where, first[1]))
        self.read_words(member, c, False)
        while c.accept('with'):
            carried = Member()
            carried.owner = cls.name
            carried.name = c.string('an attribute name')
            carried.is_carried = True
            self.read_kind(carried, c)
            self.read_words(carried, c, True)
            if not carried.attribute:
                raise DescriptionError('%s: carried %s must be an attribute' % (c.where, carried.name))
            member.carried.append(carried)
        cls.members.append(member)


# ---- Checking and completing ----

def field_of(name):
    return 'm_' + re.sub(r'[^A-Za-z0-9_]', '_', name)


class Model:
    def __init__(self, gen, desc):
        self.gen = gen
        self.desc = desc
        self.classes = {}
        self.enums = {}
        self.tables = {}
        self.owner = {}  # class, enum and table names -> description
        self.collect(desc, set())

    def collect(self, desc, seen):
        if desc.path in seen:
            return
        seen.add(desc.path)
        for imp in desc.imports:
            self.collect(imp, seen)
        for cls in desc.classes:
            self.add(self.classes, cls.name, cls, desc)
        for enum in desc.enums:
            self.add(self.enums, enum.name, enum, desc)
        for table in desc.tables:
            self.add(self.tables, table.name, table, desc)

    def add(self, where, name, item, desc):
        if name in self.owner and self.owner[name] is not desc:
            raise DescriptionError('%s: %s is also described in %s' % (item.source, name, self.owner[name].path))
        if name in where:
            raise DescriptionError('%s: %s described twice' % (item.source, name))
        where[name] = item
        self.owner[name] = desc

    def complete(self):
        # Resolve every class of the whole model once (bases before derived classes).
        done = set()

        def resolve(cls, stack):
            if cls.name in done:
                return
            if cls.name in stack:
                raise DescriptionError('%s: %s derives from itself' % (cls.source, cls.name))
            base = None
            if cls.base:
                if cls.base not in self.classes:
                    raise DescriptionError('%s: unknown base class %s' % (cls.source, cls.base))
                base = self.classes[cls.base]
                resolve(base, stack | {cls.name})
            self.resolve_class(cls, base)
            done.add(cls.name)

        for cls in self.classes.values():
            resolve(cls, set())

    def resolve_class(self, cls, base):
        rows = []
        for m in cls.members:
            if m.kind == 'BASE_ROWS':
                low, high = m.name
                if base is None or high >= len(base.rows) or low > high:
                    raise DescriptionError('%s: %s has no base rows %d to %d' % (cls.source, cls.name, low, high))
                rows.extend(base.rows[low:high + 1])
                continue
            if m.base:
                found = [b for b in (base.rows if base else []) if b.name == m.name and b.kind != 'ROW']
                if not found:
                    raise DescriptionError('%s: %s: the base has no row "%s"' % (cls.source, cls.name, m.name))
                b = found[0]
                if b.kind != m.kind or b.attribute != m.attribute or b.optional != m.optional:
                    raise DescriptionError('%s: %s: row "%s" differs from the base\'s' % (cls.source, cls.name, m.name))
                rows.append(b)
                continue
            rows.append(m)
        cls.rows = [r for r in rows if not r.content]
        cls.content = [r for r in rows if r.content]
        if base:
            missing = [b.name for b in base.rows if b.kind != 'ROW' and b not in rows]
            if missing:
                raise DescriptionError('%s: %s leaves out the base rows %s' % (cls.source, cls.name, ', '.join(missing)))
        # Fields, defaults and checks of the class's own members.
        fields = {}
        for r in self.all_members(base):
            fields[r.field] = r
        for r in rows:
            if r.owner != cls.name:
                continue
            for m in [r] + r.carried:
                self.check_member(cls, m)
                if m.kind == 'ROW':
                    continue
                if m.field is None:
                    if m.content:
                        m.field = 'm_Text'
                    else:
                        m.field = field_of(m.name)
                elif not m.field.startswith('m_'):
                    m.field = 'm_' + m.field
                for f in (m.field, m.field + 'Present' if m.optional else None):
                    if f is None:
                        continue
                    if f in fields:
                        raise DescriptionError('%s: %s: field %s used twice' % (cls.source, cls.name, f))
                    fields[f] = m
        if len(cls.content) > 1:
            raise DescriptionError('%s: %s keeps its text twice' % (cls.source, cls.name))
        if cls.content and any(r.kind != 'ROW' and not r.attribute for r in cls.rows):
            raise DescriptionError('%s: %s keeps its text and has child elements' % (cls.source, cls.name))
        names = set()
        for r in cls.rows:
            for name in [r.name] + r.also:
                key = (name, r.attribute)
                if key in names:
                    raise DescriptionError('%s: %s: row "%s" twice' % (cls.source, cls.name, name))
                names.add(key)

    def all_members(self, cls):
        if cls is None:
            return []
        out = list(self.all_members(self.classes[cls.base]) if cls.base else [])
        for r in cls.rows + cls.content:
            if r.owner == cls.name:
                out.append(r)
                out.extend(r.carried)
        return out

    def check_member(self, cls, m):
        where = '%s: %s "%s"' % (cls.source, cls.name, m.name)
        if m.kind in ('RECORD', 'RECORD_LIST') and m.record not in self.classes:
            raise DescriptionError('%s: unknown class %s' % (where, m.record))
        if m.kind in ('ENUM', 'ENUM_LIST') and m.enum not in self.enums:
            raise DescriptionError('%s: unknown enumeration table %s' % (where, m.enum))
        if m.attribute and m.kind not in ATTRIBUTE_KINDS:
            raise DescriptionError('%s: no attribute of this kind' % where)
        if m.content and m.kind != 'STRING':
            raise DescriptionError('%s: the text of an element is a string' % where)
        if m.carried and m.kind not in ('STRING', 'INT', 'UNSIGNED', 'FLOAT', 'BOOL', 'ENUM', 'DURATION',
                                        'DATE_TIME', 'QNAME', 'STRINGS', 'QNAMES'):
            raise DescriptionError('%s: only a single simple element carries attributes' % where)
        if m.optional and m.kind in ('RECORD', 'INCLUDE') and not m.attribute:
            # A record is left out while null, marked or not: the mark keeps no flag.
            m.optional = False
        if m.optional and m.kind in ('RECORD_LIST', 'STRING_LIST', 'INT_LIST', 'ENUM_LIST', 'ROW'):
            raise DescriptionError('%s: lists are absent when empty; no optional' % where)
        if m.table is not None:
            table = self.tables.get(m.table)
            if table is None or not any(row[0] == m.name for row in table.rows):
                raise DescriptionError('%s: no table %s with a row "%s"' % (where, m.table, m.name))
        if m.kind == 'ROW' and (m.attribute or m.carried):
            raise DescriptionError('%s: a row without member' % where)
        if m.also and (m.attribute or m.content or m.kind == 'ROW'):
            raise DescriptionError('%s: only a child element has other names' % where)


# ---- Writing C++ ----

def wide(text):
    return 'L"%s"' % text.replace('\\', '\\\\').replace('"', '\\"')


def ns_ref(ns):
    return 'nullptr' if ns in (None, 'none') else '&%s' % ns


class Writer:
    def __init__(self, model):
        self.model = model
        self.desc = model.desc

    def row_namespace(self, cls, m):
        return m.namespace if m.namespace is not None else cls.namespace

    def header_of(self, name, tables=False):
        desc = self.model.owner[name]
        return '%s/%s%s.h' % (desc.include_folder, desc.name, 'Tables' if tables else '')

    def data_header(self):
        d = self.desc
        includes = {'cstdint', 'onvif/Record.h'}
        forward = set()
        for cls in d.classes:
            if cls.base and self.model.owner[cls.base] is not d:
                includes.add(self.header_of(cls.base))
            for m in self.model.all_members(cls):
                if m.owner != cls.name:
                    continue
                if m.kind in ('STRING', 'STRING_LIST') or m.kind == 'STRINGS':
                    includes.add('string')
                if m.kind in ('STRING_LIST', 'INT_LIST', 'ENUM_LIST'):
                    includes.add('vector')
                if m.kind in ('STRINGS', 'QNAMES'):
                    includes.add('deque')
                if m.kind in ('QNAME', 'QNAMES'):
                    includes.add('xml/XsQName.h')
                if m.kind == 'DURATION':
                    includes.add('core/Duration.h')
                if m.kind == 'DATE_TIME':
                    includes.add('core/Timestamp.h')
                if m.kind in ('RECORD', 'RECORD_LIST'):
                    includes.add('onvif/RecordPtr.h' if m.kind == 'RECORD' else 'onvif/RecordList.h')
                    # Every record class is declared ahead (descriptions may refer to each other);
                    # those of another description also come complete with their header.
                    forward.add(m.record)
                    if self.model.owner[m.record] is not d:
                        includes.add(self.header_of(m.record))
                if m.kind == 'INCLUDE':
                    includes.add('memory')
                    forward.add(INCLUDE_CLASS)
        out = ['// Generated by RecordGenerator.py from %s.records; do not edit.' % d.name, '#pragma once']
        for inc in sorted(i for i in includes if '/' not in i):
            out.append('#include <%s>' % inc)
        for inc in sorted(i for i in includes if '/' in i):
            out.append('#include "%s"' % inc)
        out.append('')
        out.append('struct ZRN_RecordCatalogue;')
        own = {c.name for c in d.classes}
        for name in sorted(forward - own):
            out.append('class %s;' % name)
        for name in sorted(forward & own):
            out.append('class %s;' % name)
        out.append('')
        for cls in self.ordered_classes():
            out.extend(self.class_declaration(cls))
            out.append('')
        out.append('// Every class, table and enumeration table of %s.records.' % d.name)
        out.append('const ZRN_RecordCatalogue& GetRecordCatalogue%s();' % d.name)
        return '\n'.join(out) + '\n'

    def ordered_classes(self):
        # Bases of this description before the classes that derive from them.
        own = {c.name: c for c in self.desc.classes}
        done, order = set(), []

        def visit(cls):
            if cls.name in done:
                return
            if cls.base in own:
                visit(own[cls.base])
            done.add(cls.name)
            order.append(cls)

        for cls in self.desc.classes:
            visit(cls)
        return order

    def class_declaration(self, cls):
        base = cls.base or 'ZRN_Record'
        out = ['class %s : public %s {' % (cls.name, base), 'public:']
        out.append('    %s() = default;' % cls.name)
        out.append('    ~%s() override;' % cls.name)
        out.append('    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token& parent) override;')
        out.append('    ZRN_Status Write(ZRN_XmlWriter& writer, ZRN_Token& element) override;')
        out.append('    const ZRN_RecordDescriptor* GetDescriptor() const override;')
        out.append('    static const ZRN_RecordDescriptor s_descriptor;')
        out.append('')
        for r in cls.rows + cls.content:
            if r.owner != cls.name or r.kind == 'ROW':
                continue
            for m in [r] + r.carried:
                init = ' = %s' % m.default if m.default is not None else ''
                note = []
                if m.attribute:
                    note.append('attribute' if not m.is_carried else 'attribute of %s' % r.name)
                if m.secret:
                    note.append('secret')
                comment = '  // %s' % ', '.join(note) if note else ''
                out.append('    %s %s%s;%s' % (m.ctype, m.field, init, comment))
                if m.optional:
                    out.append('    bool %sPresent = true;' % m.field)
        out.append('};')
        return out

    def tables_header(self):
        d = self.desc
        out = ['// Generated by RecordGenerator.py from %s.records; do not edit.' % d.name, '#pragma once',
               '#include <cstdint>', '#include "xml/Token.h"', '', 'struct ZRN_RecordDescriptor;', '']
        for cls in d.classes:
            out.append('class %s : public ZRN_Token {' % cls.token)
            out.append('public:')
            out.append('    const TokenTableEntry* GetTokenTable() const override;')
            out.append('};')
            out.append('')
        for table in d.tables:
            out.append('class %s : public ZRN_Token {' % table.name)
            out.append('public:')
            out.append('    const TokenTableEntry* GetTokenTable() const override;')
            if table.kinds:
                out.append('    // The class of the element of a kind (an identifier); null for a kind without one.')
                out.append('    static const ZRN_RecordDescriptor* GetKind(int32_t kind);')
                out.append('    enum : int32_t {')
                named = set()
                for (name, _, _, ident) in table.rows:
                    if ident not in named:
                        named.add(ident)
                        out.append('        k%s = %d,' % (name, ident))
                out.append('        kKindCount = %d,' % table.identifiers())
                out.append('    };')
            out.append('};')
            out.append('')
        for enum in d.enums:
            out.append('extern const TokenTableEntry %s[];' % enum.name)
        return '\n'.join(out) + '\n'

    def source(self):
        d = self.desc
        includes = {'%s/%s.h' % (d.include_folder, d.name), '%s/%sTables.h' % (d.include_folder, d.name),
                    'onvif/RecordCatalogue.h', 'onvif/RecordDescriptor.h', 'onvif/RecordEngine.h',
                    'xml/NamespaceUris.h'}
        for cls in d.classes:
            for m in self.model.all_members(cls) + cls.rows:
                if m.kind in ('RECORD', 'RECORD_LIST'):
                    includes.add(self.header_of(m.record))
                if m.kind in ('ENUM', 'ENUM_LIST'):
                    includes.add(self.header_of(m.enum, True))
                if m.kind == 'INCLUDE':
                    includes.add('xml/XmlBinaryInclude.h')
        for table in d.tables:
            for row in table.rows:
                if row[2]:
                    includes.add(self.header_of(row[2]))
        out = ['// Generated by RecordGenerator.py from %s.records; do not edit.' % d.name,
               '#include <cstddef>', '#include <new>']
        for inc in sorted(includes):
            out.append('#include "%s"' % inc)
        out += ['', '// The descriptors locate members by offsetof; the classes derive from ZRN_Record, which has',
                '// virtual functions, and no virtual base: their layout is fixed.',
                '#pragma GCC diagnostic ignored "-Winvalid-offsetof"', '']
        out.append('namespace {')
        out.append('')
        for cls in d.classes:
            out.extend(self.class_tables(cls))
        for table in d.tables:
            out.append('const TokenTableEntry k%s[] = {' % table.name)
            rows = [(name, ident, ns) for (name, ns, _, ident) in table.rows]
            for name, ident, ns in rows + alias_rows(rows, table.namespace, table.alias):
                out.append('    {%s, %d, %s},' % (wide(name), ident, ns_ref(ns)))
            out.append('    {nullptr, -1, nullptr},')
            out.append('};')
            if table.kinds:
                kinds = [None] * table.identifiers()
                for (_, _, kind, ident) in table.rows:
                    kinds[ident] = kinds[ident] or kind
                out.append('const ZRN_RecordDescriptor* const k%sKinds[] = {' % table.name)
                for kind in kinds:
                    out.append('    %s,' % ('&%s::s_descriptor' % kind if kind else 'nullptr'))
                out.append('};')
            out.append('')
        out.append('}  // namespace')
        out.append('')
        for enum in d.enums:
            out.append('const TokenTableEntry %s[] = {' % enum.name)
            for i, text in enumerate(enum.rows):
                out.append('    {%s, %d, %s},' % (wide(text), i, ns_ref(enum.namespace)))
            out.append('    {nullptr, -1, nullptr},')
            out.append('};')
            out.append('')
        for cls in d.classes:
            out.extend(self.class_definitions(cls))
        for table in d.tables:
            out.append('const TokenTableEntry* %s::GetTokenTable() const {' % table.name)
            out.append('    return k%s;' % table.name)
            out.append('}')
            out.append('')
            if table.kinds:
                out.append('const ZRN_RecordDescriptor* %s::GetKind(int32_t kind) {' % table.name)
                out.append('    if (kind < 0 || kind >= %d) return nullptr;' % table.identifiers())
                out.append('    return k%sKinds[kind];' % table.name)
                out.append('}')
                out.append('')
        out.extend(self.catalogue())
        return '\n'.join(out) + '\n'

    def class_tables(self, cls):
        out = []
        rows = cls.rows
        out.append('const TokenTableEntry k%sRows[] = {' % cls.name)
        entries = [(r.name, i, self.row_namespace(cls, r)) for i, r in enumerate(rows)]
        # Other names of a row follow every row of its own name, so that the row of an identifier
        # found first, which is written, always has the standard name.
        others = [(name, i, self.row_namespace(cls, r)) for i, r in enumerate(rows) for name in r.also]
        for name, ident, ns in (entries + alias_rows(entries, cls.namespace, cls.alias) + others +
                                alias_rows(others, cls.namespace, cls.alias)):
            out.append('    {%s, %d, %s},' % (wide(name), ident, ns_ref(ns)))
        out.append('    {nullptr, -1, nullptr},')
        out.append('};')
        members = []  # (member, row, carried count)
        for i, r in enumerate(rows):
            if r.kind == 'ROW':
                continue
            members.append((r, i, len(r.carried)))
            for c in r.carried:
                members.append((c, -1, 0))
        for c in cls.content:
            members.append((c, -1, 0))
        row_member = [-1] * len(rows)
        for index, (m, row, _) in enumerate(members):
            if row >= 0 and not m.attribute:
                row_member[row] = index
        if members:
            out.append('const ZRN_RecordMember k%sMembers[] = {' % cls.name)
            for m, row, carried in members:
                flags = []
                if m.attribute and not m.is_carried:
                    flags.append('ZRN_RECORD_ATTRIBUTE')
                if m.is_carried:
                    flags.append('ZRN_RECORD_CARRIED')
                if m.content:
                    flags.append('ZRN_RECORD_CONTENT')
                if m.optional:
                    flags.append('ZRN_RECORD_OPTIONAL')
                if m.attribute and m.namespace not in (None, 'none'):
                    flags.append('ZRN_RECORD_QUALIFIED')
                if m.secret:
                    flags.append('ZRN_RECORD_SECRET')
                present = 'offsetof(%s, %sPresent)' % (cls.name, m.field) if m.optional else '0'
                record = '&%s::s_descriptor' % m.record if m.kind in ('RECORD', 'RECORD_LIST') else 'nullptr'
                enum = m.enum if m.kind in ('ENUM', 'ENUM_LIST') else 'nullptr'
                attr_ns = ns_ref(m.namespace) if m.attribute else 'nullptr'
                out.append('    {%s, %d, ZRN_RECORD_KIND_%s, %s, offsetof(%s, %s), %s, %d, %s, %s, %s, L"%s"},' % (
                    wide(m.name) if m.name else 'nullptr', row, m.kind, ' | '.join(flags) or '0',
                    cls.name, m.field, present, carried, attr_ns, record, enum, m.field))
            out.append('};')
        if rows:
            out.append('const int16_t k%sRowMembers[] = {%s};' % (cls.name, ', '.join(str(x) for x in row_member)))
        out.append('ZRN_Record* Create%s() {' % cls.name)
        out.append('    return new (std::nothrow) %s;' % cls.name)
        out.append('}')
        out.append('')
        cls.member_count = len(members)
        cls.has_elements = any(r.kind != 'ROW' and not r.attribute for r in rows)
        return out

    def class_definitions(self, cls):
        n = cls.name
        flags = []
        if cls.skip:
            flags.append('ZRN_RECORD_CLASS_SKIP')
        if cls.has_elements:
            flags.append('ZRN_RECORD_CLASS_ELEMENTS')
        out = ['const ZRN_RecordDescriptor %s::s_descriptor = {' % n]
        out.append('    L"%s", L"%s", k%sRows, %s, %d, %s, %d, %s, &Create%s, %s,' % (
            n, cls.token, n, 'k%sMembers' % n if cls.member_count else 'nullptr', cls.member_count,
            'k%sRowMembers' % n if cls.rows else 'nullptr', len(cls.rows), ' | '.join(flags) or '0', n,
            '&%s::s_descriptor' % cls.base if cls.base else 'nullptr'))
        out.append('};')
        out.append('')
        out.append('%s::~%s() = default;' % (n, n))
        out.append('')
        if 'read' not in cls.hooks:
            out.append('ZRN_Status %s::Read(ZRN_XmlReader& reader, ZRN_Token& parent) {' % n)
            out.append('    return ZRN_RecordEngine::Read(this, s_descriptor, reader, parent);')
            out.append('}')
            out.append('')
        if 'write' not in cls.hooks:
            out.append('ZRN_Status %s::Write(ZRN_XmlWriter& writer, ZRN_Token& element) {' % n)
            out.append('    return ZRN_RecordEngine::Write(this, s_descriptor, writer, element);')
            out.append('}')
            out.append('')
        out.append('const ZRN_RecordDescriptor* %s::GetDescriptor() const {' % n)
        out.append('    return &s_descriptor;')
        out.append('}')
        out.append('')
        out.append('const TokenTableEntry* %s::GetTokenTable() const {' % cls.token)
        out.append('    return k%sRows;' % n)
        out.append('}')
        out.append('')
        return out

    def catalogue(self):
        d = self.desc
        out = ['namespace {', '']
        if d.classes:
            out.append('const ZRN_RecordDescriptor* const kClasses[] = {')
            for cls in d.classes:
                out.append('    &%s::s_descriptor,' % cls.name)
            out.append('};')
        tables = [(t.name, 'k%s' % t.name, 'k%sKinds' % t.name if t.kinds else 'nullptr')
                  for t in d.tables]
        if tables:
            out.append('const ZRN_RecordCatalogue::Table kTables[] = {')
            for name, rows, kinds in tables:
                out.append('    {L"%s", %s, %s},' % (name, rows, kinds))
            out.append('};')
        if d.enums:
            out.append('const ZRN_RecordCatalogue::Table kEnums[] = {')
            for enum in d.enums:
                out.append('    {L"%s", %s, nullptr},' % (enum.name, enum.name))
            out.append('};')
        out.append('')
        out.append('}  // namespace')
        out.append('')
        out.append('const ZRN_RecordCatalogue& GetRecordCatalogue%s() {' % d.name)
        out.append('    static const ZRN_RecordCatalogue catalogue = {')
        out.append('        L"%s", %s, %d, %s, %d, %s, %d,' % (
            d.name, 'kClasses' if d.classes else 'nullptr', len(d.classes), 'kTables' if tables else 'nullptr',
            len(tables), 'kEnums' if d.enums else 'nullptr', len(d.enums)))
        out.append('    };')
        out.append('    return catalogue;')
        out.append('}')
        return out


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description='Generates the records of a description.')
    parser.add_argument('--source-root', required=True)
    parser.add_argument('--output', required=True)
    parser.add_argument('--depfile')
    parser.add_argument('description')
    args = parser.parse_args()
    try:
        gen = Generator(os.path.abspath(args.source_root))
        desc = gen.load(args.description)
        model = Model(gen, desc)
        model.complete()
        writer = Writer(model)
        os.makedirs(args.output, exist_ok=True)
        base = os.path.join(args.output, desc.name)
        source = writer.source()  # completes the per-class counts first
        write_if_changed(base + '.h', writer.data_header())
        write_if_changed(base + 'Tables.h', writer.tables_header())
        write_if_changed(base + '.cpp', source)
        if args.depfile:
            deps = sorted(gen.dependencies | {os.path.abspath(__file__)})
            with open(args.depfile, 'w', encoding='utf-8') as f:
                f.write('%s: %s\n' % (os.path.abspath(base + '.cpp').replace(' ', '\\ '),
                                      ' '.join(p.replace(' ', '\\ ') for p in deps)))
    except DescriptionError as e:
        sys.stderr.write('RecordGenerator: %s\n' % e)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
