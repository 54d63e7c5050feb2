#!/usr/bin/env python3
"""Reads the version resource and the manifest back out of built Windows files.

usage: check-resources.py VERSION FILE[=LEVEL[+windowed]]...
       check-resources.py --mutations VERSION FILE=LEVEL[+windowed]

Every FILE must carry a version resource (type 16, id 1) naming the maker, the
product, VERSION, its own file name and a description of its own. A FILE given
with an execution LEVEL is a program and must carry a manifest (type 24, id 1)
that is well-formed XML and says: that level, the Windows versions from Vista
to 10 and 11 and, +windowed, DPI awareness and the common controls 6. Wine runs
a program whose manifest is malformed, so nothing else would notice.

The resources are read from the file's own bytes (the PE resource directory),
not through Windows, so that this reader shares nothing with the tools that
wrote them. --mutations shows, on a good manifest, that broken forms of it
are refused.
"""
import os
import struct
import sys
import xml.parsers.expat

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V2 = "urn:schemas-microsoft-com:asm.v2"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_SETTINGS = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
# Vista, 7, 8, 8.1, 10 and 11.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}
MACHINES = {0x14C: "x86", 0x8664: "amd64"}


class Fault(Exception):
    pass


def u16(b, o):
    return struct.unpack_from("<H", b, o)[0]


def u32(b, o):
    return struct.unpack_from("<I", b, o)[0]


def read_image(data):
    """The machine and the resources {(type, id): bytes} of a PE file (first language of each)."""
    if data[:2] != b"MZ":
        raise Fault("no DOS header")
    pe = u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise Fault("no PE header")
    machine, sections = u16(data, pe + 4), u16(data, pe + 6)
    optional = pe + 24
    magic = u16(data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    resource_rva = u32(data, directories + 2 * 8)
    table = optional + u16(data, pe + 20)
    spans = []
    for i in range(sections):
        s = table + 40 * i
        size, rva, raw_size, raw = u32(data, s + 8), u32(data, s + 12), u32(data, s + 16), u32(data, s + 20)
        spans.append((rva, max(size, raw_size), raw))

    def offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise Fault("RVA 0x%x lies in no section" % rva)

    if not resource_rva:
        return MACHINES.get(machine), {}
    base = offset(resource_rva)

    def entries(directory):
        count = u16(data, base + directory + 12) + u16(data, base + directory + 14)
        for i in range(count):
            e = base + directory + 16 + 8 * i
            yield u32(data, e), u32(data, e + 4)

    resources = {}
    for type_id, type_to in entries(0):
        for name_id, name_to in entries(type_to & 0x7FFFFFFF):
            language_to = next(entries(name_to & 0x7FFFFFFF))[1]
            rva, size = u32(data, base + language_to), u32(data, base + language_to + 4)
            resources[(type_id, name_id)] = data[offset(rva):offset(rva) + size]
    return MACHINES.get(machine), resources


def version_node(b, o):
    """One node of a version resource: (key, value bytes, children), and where it ends."""
    length, value_length, kind = struct.unpack_from("<HHH", b, o)
    end = o + length
    if length < 6 or end > len(b):
        raise Fault("a version node that does not fit")
    p = o + 6
    key_end = p
    while b[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = b[p:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = b[p:p + value_bytes]
    p = (p + value_bytes + 3) & ~3
    children = []
    while p < end:
        child, p = version_node(b, p)
        children.append(child)
        p = (p + 3) & ~3
    return (key, value, children), end


def text(value):
    s = value.decode("utf-16-le")
    if not s.endswith("\0"):
        raise Fault("a string value without its terminator: %r" % s)
    return s[:-1]


def check_version(name, resource, version, description_of):
    expected = [int(n) for n in version.split(".")] + [0] * (4 - len(version.split(".")))
    (key, fixed, children), _ = version_node(resource, 0)
    if key != "VS_VERSION_INFO" or len(fixed) != 52 or u32(fixed, 0) != 0xFEEF04BD:
        raise Fault("no VS_FIXEDFILEINFO")
    file_version = [u32(fixed, 8) >> 16, u32(fixed, 8) & 0xFFFF, u32(fixed, 12) >> 16, u32(fixed, 12) & 0xFFFF]
    product_version = [u32(fixed, 16) >> 16, u32(fixed, 16) & 0xFFFF, u32(fixed, 20) >> 16, u32(fixed, 20) & 0xFFFF]
    if file_version != expected or product_version != expected:
        raise Fault("binary versions %s and %s, not %s" % (file_version, product_version, expected))
    file_type = u32(fixed, 36)
    if file_type != (2 if name.lower().endswith(".dll") else 1):
        raise Fault("file type %d" % file_type)
    blocks = {k: c for k, _, c in children}
    tables = blocks.get("StringFileInfo", [])
    translations = [v for k, v, _ in blocks.get("VarFileInfo", []) if k == "Translation"]
    if len(tables) != 1 or len(translations) != 1:
        raise Fault("not one string table and one translation")
    table_key, _, strings = tables[0]
    language, code_page = struct.unpack("<HH", translations[0][:4])
    if table_key.upper() != "%04X%04X" % (language, code_page):
        raise Fault("string table %s is not the translation's %04X%04X" % (table_key, language, code_page))
    values = {k: text(v) for k, v, _ in strings}
    stem = os.path.splitext(name)[0]
    wanted = {"CompanyName": "Pernhalt", "ProductName": "Ulvane", "FileVersion": version,
              "ProductVersion": version, "OriginalFilename": name, "InternalName": stem}
    for field, value in wanted.items():
        if values.get(field) != value:
            raise Fault("%s is %r, not %r" % (field, values.get(field), value))
    description = values.get("FileDescription", "")
    if "Ulvane" not in description:
        raise Fault("FileDescription %r does not say what the file is" % description)
    if description in description_of.values():
        raise Fault("FileDescription %r is another file's too" % description)
    description_of[name] = description
    return description


class Element:
    def __init__(self, name, attributes, declarations, parent):
        self.name, self.attributes, self.declarations = name, attributes, declarations
        self.parent, self.children, self.text = parent, [], ""

    def find(self, *path):
        """The children of this element along path, each step a (namespace, local name)."""
        found = [self]
        for step in path:
            found = [c for f in found for c in f.children if c.name == step]
        return found


def parse_manifest(raw):
    """The manifest as a tree of namespace-resolved elements; a Fault when it is not well-formed."""
    if not raw.startswith(b"<?xml"):
        raise Fault("the manifest does not start with an XML declaration")
    parser = xml.parsers.expat.ParserCreate("UTF-8", namespace_separator=" ")
    root = []
    stack = []
    pending = []

    def split(name):
        return tuple(name.split(" ")) if " " in name else ("", name)

    def declare(prefix, uri):
        pending.append((prefix, uri))

    def start(name, attributes):
        # Attributes without a prefix, the only kind a manifest uses, keep their plain names.
        element = Element(split(name), dict(attributes), list(pending), stack[-1] if stack else None)
        pending.clear()
        (stack[-1].children if stack else root).append(element)
        stack.append(element)

    def end(name):
        stack.pop()

    def data(chars):
        if stack:
            stack[-1].text += chars

    parser.StartNamespaceDeclHandler = declare
    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = data
    try:
        parser.Parse(raw, True)
    except xml.parsers.expat.ExpatError as e:
        raise Fault("the manifest is not well-formed XML: %s" % e)
    return root[0]


def walk(element):
    yield element
    for child in element.children:
        yield from walk(child)


def check_manifest(raw, level, windowed, architecture, version):
    root = parse_manifest(raw)
    # Windows XP SP2 and Server 2003 can restart on an element that declares
    # one namespace twice.
    for element in walk(root):
        uris = [uri for _, uri in element.declarations]
        if len(uris) != len(set(uris)):
            raise Fault("<%s> declares a namespace twice: %s" % (element.name[1], uris))
    if root.name != (ASM_V1, "assembly") or root.attributes.get("manifestVersion") != "1.0":
        raise Fault("the root is not an asm.v1 assembly of manifestVersion 1.0")
    identity = root.find((ASM_V1, "assemblyIdentity"))
    four = ".".join((version.split(".") + ["0"] * 4)[:4])
    if len(identity) != 1 or identity[0].attributes.get("version") != four or \
            identity[0].attributes.get("processorArchitecture") != architecture:
        raise Fault("the assemblyIdentity does not give version %s and architecture %s" % (four, architecture))
    # XP refuses a trustInfo that does not declare its namespace itself.
    trust = root.find((ASM_V2, "trustInfo"))
    if len(trust) != 1 or ASM_V2 not in [uri for _, uri in trust[0].declarations]:
        raise Fault("no trustInfo declaring %s on itself" % ASM_V2)
    levels = trust[0].find((ASM_V2, "security"), (ASM_V2, "requestedPrivileges"), (ASM_V2, "requestedExecutionLevel"))
    if [(e.attributes.get("level"), e.attributes.get("uiAccess")) for e in levels] != [(level, "false")]:
        raise Fault("the requested execution level is not %s without uiAccess" % level)
    ids = [e.attributes.get("Id") for e in
           root.find((COMPATIBILITY, "compatibility"), (COMPATIBILITY, "application"), (COMPATIBILITY, "supportedOS"))]
    if sorted(ids) != sorted(SUPPORTED_OS):
        raise Fault("supportedOS gives %s, not Vista to 10 and 11" % ids)
    dpi = root.find((ASM_V3, "application"), (ASM_V3, "windowsSettings"), (WINDOWS_SETTINGS, "dpiAware"))
    controls = [e for e in root.find((ASM_V1, "dependency"), (ASM_V1, "dependentAssembly"), (ASM_V1, "assemblyIdentity"))
                if e.attributes.get("name") == "Microsoft.Windows.Common-Controls"]
    if windowed:
        if [e.text.strip() for e in dpi] != ["true"]:
            raise Fault("not DPI-aware")
        if [(e.attributes.get("version"), e.attributes.get("publicKeyToken"), e.attributes.get("type"))
                for e in controls] != [("6.0.0.0", "6595b64144ccf1df", "win32")]:
            raise Fault("no dependency on the common controls 6")
    elif dpi or controls:
        raise Fault("a console program that declares window settings")


# Faults a manifest can have that Wine would not show, each made from a good
# manifest; the check must refuse every one.
MUTATIONS = [
    ("a tag left open", b"</security>", b"</securit>"),
    ("a bare ampersand", b"<description>", b"<description>&"),
    ("a namespace declared twice", b'manifestVersion="1.0"',
     b'manifestVersion="1.0" xmlns:again="urn:schemas-microsoft-com:asm.v1"'),
    ("a trustInfo that does not declare its namespace",
     b'<trustInfo xmlns="urn:schemas-microsoft-com:asm.v2">', b"<trustInfo>"),
    ("a supported Windows left out", b'<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>', b""),
    ("a wrong level", b'level="', b'level="x'),
]


def check_mutations(path, level, windowed, version):
    """Shows that check_manifest refuses each mutation of the good manifest in path."""
    with open(path, "rb") as f:
        architecture, resources = read_image(f.read())
    good = resources[(24, 1)]
    check_manifest(good, level, windowed, architecture, version)
    status = 0
    for what, old, new in MUTATIONS:
        if old not in good:
            print("mutation %r: %r is not in the manifest" % (what, old))
            status = 1
            continue
        try:
            check_manifest(good.replace(old, new, 1), level, windowed, architecture, version)
            print("mutation %r: accepted" % what)
            status = 1
        except Fault as e:
            print("mutation %r: refused (%s)" % (what, e))
    return status


def main(argv):
    if len(argv) == 4 and argv[1] == "--mutations":
        path, _, manifest = argv[3].partition("=")
        level, _, flags = manifest.partition("+")
        return check_mutations(path, level, flags == "windowed", argv[2])
    if len(argv) < 3:
        print(__doc__)
        return 2
    version = argv[1]
    status = 0
    description_of = {}
    for argument in argv[2:]:
        path, _, manifest = argument.partition("=")
        level, _, flags = manifest.partition("+")
        name = os.path.basename(path)
        try:
            with open(path, "rb") as f:
                architecture, resources = read_image(f.read())
            if (16, 1) not in resources:
                raise Fault("no version resource")
            description = check_version(name, resources[(16, 1)], version, description_of)
            said = "version %s, \"%s\"" % (version, description)
            if level:
                if (24, 1) not in resources:
                    raise Fault("no manifest")
                check_manifest(resources[(24, 1)], level, flags == "windowed", architecture, version)
                said += ", manifest: %s%s" % (level, ", DPI-aware, common controls 6" if flags else "")
            elif (24, 1) in resources:
                raise Fault("a manifest where none is expected")
            print("%s: %s" % (name, said))
        except (Fault, struct.error, KeyError, StopIteration, UnicodeDecodeError) as e:
            print("%s: %s" % (name, e))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
