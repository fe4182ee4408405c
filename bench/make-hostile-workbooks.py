#!/usr/bin/python3
# Writes the hostile workbooks of the import measurement (bench/RESULTS.md) into the folder given
# (default: the current one): parts claiming sizes they do not have, zip bombs, far cells, millions
# of empty shared strings, wide CSV lines, repeated names, NUL bytes. The unit tests build small
# versions of the same files; these are the full-size ones.
#
#   bench/make-hostile-workbooks.py /tmp/hostile
#   for f in /tmp/hostile/*; do (ulimit -v 1500000; /usr/bin/time -f "%e s %M KB" \
#       build/test/program/questionnaire-server --home DIR --import-users "$f"); echo "exit $?"; done
import os
import struct
import sys
import zlib

os.makedirs(sys.argv[1] if len(sys.argv) > 1 else '.', exist_ok=True)
os.chdir(sys.argv[1] if len(sys.argv) > 1 else '.')
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
def deflate_stream(chunks):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    out = []; crc = 0; size = 0
    for ch in chunks:
        crc = zlib.crc32(ch, crc); size += len(ch); out.append(c.compress(ch))
    out.append(c.flush())
    return b''.join(out), crc, size
def zipfile(name, entries):
    # entries: (name, packed, crc, size, method, claimed)
    out = bytearray(); cd = bytearray()
    for (n, packed, crc, size, method, claim) in entries:
        n = n.encode(); z64 = claim is not None or size >= 0xFFFFFFFF
        usize = claim if claim is not None else size
        extra = struct.pack('<HHQQ', 1, 16, usize, len(packed)) if z64 else b''
        off = len(out)
        cs = 0xFFFFFFFF if z64 else len(packed); us = 0xFFFFFFFF if z64 else usize
        out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 45 if z64 else 20, 0, method, 0, 0, crc, cs, us, len(n), len(extra)) + n + extra + packed
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45 if z64 else 20, 0, method, 0, 0, crc, cs, us, len(n), len(extra), 0, 0, 0, 0, off) + n + extra
    cdo = len(out); out += cd
    out += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(cd), cdo, 0)
    open(name, 'wb').write(out)
def entry(n, data, deflate=True, claim=None):
    if isinstance(data, (bytes, str)):
        data = [data.encode() if isinstance(data, str) else data]
    if deflate:
        p, crc, size = deflate_stream(data); return (n, p, crc, size, 8, claim)
    b = b''.join(data); return (n, b, zlib.crc32(b), len(b), 0, claim)
def workbook(name, sheet, more=(), sheet_deflate=True, claim=None):
    e = [entry('_rels/.rels', '<Relationships><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % R),
         entry('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % R),
         entry('xl/workbook.xml', '<workbook xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>' % R),
         entry('xl/worksheets/sheet1.xml', sheet, sheet_deflate, claim)] + list(more)
    zipfile(name, e)
H = "用户名,密码,姓名,性别,编号,单位,地址,电话,出生日期,昵称,EMail,QQ,MSN,个人说明".split(',')
def cell(ref, t): return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, t)
hdr = '<row r="1">' + ''.join(cell(chr(65+i)+'1', h) for i, h in enumerate(H)) + '</row>'
def user(r, name): return '<row r="%s">%s%s%s</row>' % (r, cell('A%s' % r if r[0] != '-' else 'A1', name), cell('B%s' % r if r[0] != '-' else 'B1', 'secret1'), cell('D%s' % r if r[0] != '-' else 'D1', '男'))
def sheet(rows): return '<worksheet><sheetData>' + rows + '</sheetData></worksheet>'
one = sheet(hdr + user('2', 'u1'))
workbook('claim1tb.xlsx', one, claim=1 << 40)
workbook('claim4gb.xlsx', one, sheet_deflate=False, claim=4 << 30)
def bomb(total):
    head = ('<worksheet><sheetData>' + hdr).encode(); blk = b'<x/>' * (1 << 18)
    def gen():
        yield head
        for _ in range(total // len(blk)): yield blk
        yield b'</sheetData></worksheet>'
    return gen()
workbook('bomb1g.xlsx', bomb(1 << 30))
workbook('bomb2500m.xlsx', bomb(2500 << 20))
workbook('far.xlsx', sheet(hdr + '<row r="1048576">' + cell('XFD1048576', 'z') + '</row>'))
workbook('xfd1_a2000.xlsx', sheet('<row r="1">' + cell('XFD1', 'z') + '</row><row r="2000">' + cell('A2000', 'a') + '</row>'))
workbook('negrow.xlsx', sheet(hdr + user('2', 'u1') + '<row r="-5"><c t="inlineStr"><is><t>u2</t></is></c><c t="inlineStr"><is><t>secret2</t></is></c><c/><c t="inlineStr"><is><t>男</t></is></c></row>'))
def sst(n):
    yield b'<sst>'
    blk = b'<si/>' * (1 << 18)
    for _ in range(n // (1 << 18)): yield blk
    yield b'</sst>'
workbook('sst50m.xlsx', one, more=[entry('xl/sharedStrings.xml', list(sst(50_000_000)))])
# the same with stored parts, so the count limit (not the ratio) refuses it
workbook('sst50m-stored.xlsx', one, more=[entry('xl/sharedStrings.xml', list(sst(12_000_000)), False)])
hc = ','.join(H) + '\n'
open('wide.csv', 'w').write(hc + 'u1,secret1,,男' + ',' * 1000000 + '\n' + ''.join('u%d,secret1,,男\n' % i for i in range(2, 202)))
open('dup3000.csv', 'w').write(hc + 'same,secret1,,男\n' * 3000)
open('dup20000.csv', 'w').write(hc + 'same,secret1,,男\n' * 20000)
open('nul.csv', 'wb').write((hc + 'ab\0cd,secret1,,男\nab,secret2,,男\n').encode())
open('pw.csv', 'w').write(hc + ',secret1,,男\n' + 'x' * 40 + ',abc,,男\nok,,,女\n')
