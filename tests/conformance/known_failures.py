"""Texts that are known not to verify, each with the reason, and documents
that a slow verifier checks in one text only. An expected failure that starts
to verify fails the run, so that the list stays true."""
import fnmatch

KINDS = ("signed", "signature-in-document", "without-keyinfo-in-document")
IN_DOCUMENT = ("signature-in-document", "without-keyinfo-in-document")

NO_ENTITY_NODES_XMLSEC1 = "xmlsec1 1.2.37 keeps entity reference nodes (even with --xxe), which its canonicaliser rejects"
NO_INTERNAL_SUBSET_XMLDOM = ("xmldom, the parser of xml-crypto, neither expands the internal subset's entities "
                             "nor applies its default attributes")
SIGNEDXML_REREADS = (".NET's SignedXml reads the document again from its own OuterXml, which writes a CR in text and "
                     "a tab in an attribute value as raw characters: they come back as a line feed and a space")
SIGNEDXML_NO_DTD = (".NET's SignedXml reads the document of a reference to the whole document again with DTDs "
                    "prohibited (\"For security reasons DTD is prohibited\"): it verifies no such signature in a text "
                    "that keeps its DOCTYPE")
# The corpus documents that carry a DOCTYPE.
DOCTYPE_DOCUMENTS = ("doctype-*", "id-declared-by-dtd", "attribute-values-of-declared-types",
                     "entity-with-carriage-return")

XML_PREFIX_RENDERED = ("{} renders a declaration of the xml prefix in Canonical XML, which never renders it "
                       "(libxml2 and Santuario leave it out, as the control does)")

XMLDSIGJS_INHERITED_XML_ATTRIBUTES = ("xmldsigjs, the canonicaliser of xadesjs, leaves out the xml:lang and xml:space "
                                      "that an element inherits from its ancestors; Canonical XML 1.0 renders them "
                                      "on the apex of a document subset (xmlsec1 and Santuario do)")
# The verifiers that read the whole document; xadesjs verifies its root element only.
WHOLE_TEXT_VERIFIERS = ("xmlsec1", "santuario", "dotnet", "xml-crypto", "c14n")
XMLDSIGJS_ENVELOPED = ("xmldsigjs's enveloped-signature transform removes every Signature child of the root, not "
                       "only the one that holds the reference")

OUTSIDE_ROOT = ("the digest covers the root element without the processing instructions around it, as SignedXml "
                "carries it; the original text keeps them")

SIGNEDXML_EXCLUSIVE_XML_ATTRIBUTES = (".NET's SignedXml does not verify these documents with xml:lang or xml:space "
                                      "above the signed content in exclusive canonicalisation; xmlsec1, Santuario and "
                                      "libxml2 do")
SIGNEDXML_BELOW_THE_ROOT = (".NET's SignedXml does not verify a Signature put below an element that carries xml:id or "
                            "namespace declarations of its own; xmlsec1, Santuario and libxml2 do")
XMLDSIGJS_EMPTY_DEFAULT = ("xmldsigjs writes an xmlns=\"\" that undoes no default namespace (none in scope at the parent, "
                           "also inside an element that undeclares it); Canonical XML leaves it out, as xmlsec1, "
                           "Santuario and libxml2 do")
XML_CRYPTO_LOCALE_ORDER = "xml-crypto orders namespace declarations by locale, not by code point (xmlns:XmlNs before xmlns:XMLNSX)"
SANTUARIO_XML_BASE = ("Santuario takes the outermost xml:base of the omitted ancestors for the apex of a subtree (the "
                      "signed element, SignedInfo), in C14N 1.0 where the nearest is due and in 1.1 where the values "
                      "are joined (http://example.org/a/ for b/ and http://example.org/a/b/); xmlsec1 and libxml2 "
                      "give the recommendations' values, as the control does")
DTD_ID_WITHOUT_DTD = ("SignedXml is the root element alone, without the DOCTYPE that declares the attribute an ID: "
                      "no verifier can find the element of the reference there; the texts put back into the "
                      "original document verify")

# (verifier, a tuple of them or "*", document, kinds, why[, key sources]); without key sources, all of them.
# A document name may be a pattern, and "<document>+<shape>" names a shape of it.
EXPECTED_FAILURES = [
    ("*", "id-declared-by-dtd+id*", ("signed",), DTD_ID_WITHOUT_DTD, ("keyvalue", "x509", "certificate", "digest")),
    # The control's own choice: SignedXml is the root element alone, so the
    # digest leaves out the processing instructions outside the root too. A
    # signature put back into a text that keeps them cannot verify, and the
    # digest is not that of the original's canonical form.
    (WHOLE_TEXT_VERIFIERS, "comments-and-pis-outside-root", IN_DOCUMENT, OUTSIDE_ROOT,
     ("keyvalue", "x509", "certificate", "digest")),
    ("c14n", "comments-and-pis-outside-root", ("signed",), OUTSIDE_ROOT, ("digest",)),
    # The verifiers' own limits, where the other verifiers check the same text.
    ("xmlsec1", "doctype-internal-subset", IN_DOCUMENT, NO_ENTITY_NODES_XMLSEC1),
    ("xmlsec1", "doctype-external-and-internal-subset", IN_DOCUMENT, NO_ENTITY_NODES_XMLSEC1),
    ("xmlsec1", "entity-with-carriage-return", IN_DOCUMENT, NO_ENTITY_NODES_XMLSEC1),
    ("xmlsec1", "doctype-default-attributes", IN_DOCUMENT,
     "xmlsec1 1.2.37 does not apply the internal subset's default attributes (even with --xxe)"),
    ("xml-crypto", "doctype-internal-subset", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xml-crypto", "doctype-external-and-internal-subset", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xml-crypto", "doctype-default-attributes", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xml-crypto", "entity-with-carriage-return", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xml-crypto", "prefixes-differing-in-case", KINDS, XML_CRYPTO_LOCALE_ORDER),
    # In exclusive form each declaration stands on an element of its own.
    ("xml-crypto", ("prefixes-beginning-with-xmlns", "*exc"), KINDS, XML_CRYPTO_LOCALE_ORDER),
    ("santuario", ("xml-base-above-signed-element+id*", "*exc"), KINDS, SANTUARIO_XML_BASE),
    ("santuario", ("xml-base-above-signed-element+location*", "*exc"), KINDS, SANTUARIO_XML_BASE),
    ("xml-crypto", "namespace-names-beginning-one-another", KINDS,
     "xml-crypto orders attributes by namespace name and local name joined, so q:a in urn:example:ab comes "
     "before p:c in urn:example:a; xmlsec1, Santuario, .NET and libxml2 order by namespace name first"),
    ("xml-crypto", "attribute-values-of-declared-types", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    # .NET's SignedXml, the receivers' own verifier.
    ("dotnet", "*+*c14n11", KINDS, ".NET's SignedXml knows no C14N 1.1 (\"Unknown transform\")"),
    *(("dotnet", (document, "*+id*"), IN_DOCUMENT, SIGNEDXML_NO_DTD) for document in DOCTYPE_DOCUMENTS),
    ("dotnet", "character-references", KINDS, SIGNEDXML_REREADS),
    ("dotnet", "attribute-values-of-declared-types", KINDS, SIGNEDXML_REREADS),
    ("dotnet", "escaped-characters-in-attributes", KINDS, SIGNEDXML_REREADS),
    ("dotnet", "large-document", KINDS, SIGNEDXML_REREADS),
    ("dotnet", "entity-with-carriage-return", KINDS, SIGNEDXML_REREADS),
    # In the other forms the internal subset gives the defaulted tab again.
    ("dotnet", "doctype-default-attributes", ("signed",), SIGNEDXML_REREADS),
    ("dotnet", "xml-prefix-declared-on-root", KINDS, XML_PREFIX_RENDERED.format(".NET's canonicaliser")),
    ("dotnet", "xml-prefix-declared-inside", KINDS, XML_PREFIX_RENDERED.format(".NET's canonicaliser")),
    ("dotnet", ("xml-lang-deeper-only", "*+*exc"), KINDS,
     ".NET's canonicaliser leaves out an empty xml:lang=\"\" attribute"),
    ("dotnet", "xml-id+*location", KINDS, SIGNEDXML_BELOW_THE_ROOT),
    ("dotnet", "ubl-invoice-prefixes-on-the-way-down+location", KINDS, SIGNEDXML_BELOW_THE_ROOT),
    ("dotnet", "xml-id+id*", KINDS,
     ".NET's SignedXml finds no element by xml:id (\"Malformed reference element\")"),
    ("dotnet", "id-declared-by-dtd+id*", IN_DOCUMENT,
     ".NET's SignedXml finds no element by an ID attribute of the DTD (\"Malformed reference element\")"),
    ("dotnet", "xml-lang-and-space+exc", KINDS, SIGNEDXML_EXCLUSIVE_XML_ATTRIBUTES),
    ("dotnet", "id-on-deep-element+*exc", KINDS, SIGNEDXML_EXCLUSIVE_XML_ATTRIBUTES),
    ("dotnet", "xml-base-above-signed-element+*exc", KINDS, SIGNEDXML_EXCLUSIVE_XML_ATTRIBUTES),
    ("dotnet", "xml-base-above-signed-element+*location", KINDS,
     ".NET's SignedXml does not verify a Signature put below an element that carries xml:base, under a root with "
     "xml:base and xml:lang; xmlsec1 and libxml2 do"),
    ("xml-crypto", ("xml-prefix-declared-on-root", "*+*exc"), KINDS, XML_PREFIX_RENDERED.format("xml-crypto")),
    ("xml-crypto", ("xml-prefix-declared-inside", "*+*exc"), KINDS, XML_PREFIX_RENDERED.format("xml-crypto")),
    # The other shapes where a verifier falls short, where the others verify the same texts.
    ("xml-crypto", "*+*c14n11", KINDS, "xml-crypto knows no C14N 1.1"),
    ("xml-crypto", "id-declared-by-dtd+id*", IN_DOCUMENT,
     "xml-crypto looks for Id, ID and id attributes only, not for the DTD's ID attributes"),
    ("xadesjs", "already-signed", KINDS, XMLDSIGJS_ENVELOPED),
    ("xadesjs", "earlier-signature-by-id", KINDS, XMLDSIGJS_ENVELOPED),
    ("xadesjs", "id-on-deep-element", KINDS, XMLDSIGJS_INHERITED_XML_ATTRIBUTES),
    ("xadesjs", "doctype-internal-subset", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xadesjs", "doctype-external-and-internal-subset", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xadesjs", "entity-with-carriage-return", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xadesjs", "doctype-default-attributes", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xadesjs", "attribute-values-of-declared-types", IN_DOCUMENT, NO_INTERNAL_SUBSET_XMLDOM),
    ("xadesjs", "doctype-default-attributes", ("signed",), XMLDSIGJS_INHERITED_XML_ATTRIBUTES),
    ("xadesjs", "xml-lang-and-space", KINDS, XMLDSIGJS_INHERITED_XML_ATTRIBUTES),
    ("xadesjs", "xml-base-above-signed-element", KINDS, XMLDSIGJS_INHERITED_XML_ATTRIBUTES),
    # SignedXml writes xmlns="" again on the children of e (the original does not).
    ("xadesjs", "undeclared-default-without-default", KINDS, XMLDSIGJS_EMPTY_DEFAULT),
    ("xadesjs", "namespace-names-beginning-one-another", KINDS,
     "xmldsigjs orders attributes by namespace name and local name joined, as xml-crypto does"),
    ("xadesjs", "xml-prefix-declared-on-root", KINDS, XML_PREFIX_RENDERED.format("xmldsigjs")),
    ("c14n", "entity-with-carriage-return", KINDS,
     "libxml2 turns the CR LF of an entity's replacement text (from &#13;&#10;) into a line feed; "
     "the control's parser and Santuario's keep the CR",
     ("digest",)),
]

# The ECDSA columns: verifiers without ECDSA, which are not run on them, and
# key sources that a verifier cannot read for an elliptic-curve key, which it
# is not asked for (the other verifiers check them).
NO_ECDSA = {
    "xml-crypto": "xml-crypto has no ECDSA signature methods (RSA and HMAC only)",
    "dotnet": ".NET's SignedXml knows no ECDSA SignatureMethod (\"SignatureDescription could not be created\")",
}
ECDSA_UNREAD_SOURCES = {
    "xmlsec1": (("keyvalue",), "xmlsec1 1.2.37 reads no dsig11:ECKeyValue (xmlsec 1.3 does); Santuario reads it"),
}

# The cross-check (cross-check-dotnet.py): the texts that .NET signed, each
# of kind signature-in-document, as in EXPECTED_FAILURES. The verifier
# "dotnet" with the source "sign" is .NET refusing to sign; "*" is a
# signature of .NET's that is wrong, which every other verifier rejects.
# None of the other verifiers' limits has shown on .NET's signatures.
DOTNET_SIGNS_REREAD = (".NET's SignedXml digests the document as it reads it again from its own OuterXml, where "
                       "a CR in text and a tab in an attribute value come back as a line feed and a space: the "
                       "digest is not that of the document's canonical form")
DOTNET_SIGNS_XML_PREFIX = (".NET's canonicaliser renders the declaration of the xml prefix, which Canonical XML never "
                           "renders, in the digest and, where the root declares it, in SignedInfo")
CROSS_CHECK_FAILURES = [
    *(("dotnet", (document, "*+id*"), ("signature-in-document",),
       ".NET's SignedXml reads the document again with DTDs prohibited (\"For security reasons DTD is prohibited\"): "
       "it signs no document with a DOCTYPE as a whole", ("sign",)) for document in DOCTYPE_DOCUMENTS),
    ("dotnet", "xml-id+id", ("signature-in-document",),
     ".NET's SignedXml finds no element by xml:id (\"Malformed reference element\")", ("sign",)),
    ("dotnet", "id-declared-by-dtd+id", ("signature-in-document",),
     ".NET's SignedXml finds no element by an ID attribute of the DTD (\"Malformed reference element\")", ("sign",)),
    ("santuario", "xml-base-above-signed-element+id", ("signature-in-document",), SANTUARIO_XML_BASE),
    ("*", "character-references", ("signature-in-document",), DOTNET_SIGNS_REREAD,
     ("keyvalue", "x509", "certificate", "digest")),
    ("*", "escaped-characters-in-attributes", ("signature-in-document",), DOTNET_SIGNS_REREAD,
     ("keyvalue", "x509", "certificate", "digest")),
    ("*", "large-document", ("signature-in-document",), DOTNET_SIGNS_REREAD,
     ("keyvalue", "x509", "certificate", "digest")),
    ("*", "xml-lang-deeper-only", ("signature-in-document",),
     ".NET's canonicaliser leaves an empty xml:lang=\"\" out of the digest",
     ("keyvalue", "x509", "certificate", "digest")),
    ("*", "xml-prefix-declared-inside", ("signature-in-document",), DOTNET_SIGNS_XML_PREFIX,
     ("keyvalue", "x509", "certificate", "digest")),
    ("*", "xml-prefix-declared-on-root", ("signature-in-document",), DOTNET_SIGNS_XML_PREFIX,
     ("keyvalue", "x509", "certificate", "digest", "signature-value")),
]

# (verifier, document) -> ((certificate, kind, key source), why)
REDUCED = {
    ("xml-crypto", "large-document"): (("rsa1024", "signed", "certificate"),
                                       "xml-crypto takes over a minute for a document of a few MB"),
}


def expected_failure(verifier, document, kind, source, table=EXPECTED_FAILURES):
    """The reason why this check is known to fail, or None. A document signed
    in another shape is "<document>+<shape>": an entry without a shape holds
    for every shape of its document, and "*" stands for any document."""
    for who, name, kinds, why, *sources in table:
        # (document, shapes where it does not hold)
        name, unless = name if isinstance(name, tuple) else (name, None)
        checked = document if "+" in name else document.split("+")[0]
        if unless and fnmatch.fnmatchcase(document, unless):
            continue
        if ((who == "*" or verifier in (who if isinstance(who, tuple) else (who,)))
                and fnmatch.fnmatchcase(checked, name) and kind in kinds and (not sources or source in sources[0])):
            return why
    return None

# Signatures that xmlsec1 and Santuario make over the corpus for the control's
# Verify (sign-elsewhere.py): documents "<document>+<shape>", the kind
# "signed"; the source "sign" is the signer refusing to sign, "digest" a
# signature of its own that is wrong, which Verify must refuse with the
# reference named.
FOREIGN_SIGNING_FAILURES = [
    *(("xmlsec1", document + "+*", ("signed",), NO_ENTITY_NODES_XMLSEC1, ("sign",))
      for document in ("doctype-internal-subset", "doctype-external-and-internal-subset",
                       "entity-with-carriage-return")),
    ("xmlsec1", "doctype-default-attributes+*", ("signed",),
     "xmlsec1 1.2.37 writes the internal subset back with an attribute's default value dropped "
     "(tokens NMTOKENS): its output is not well-formed", ("sign",)),
    ("santuario", "xml-base-above-signed-element+by-id", ("signed",), SANTUARIO_XML_BASE, ("digest",)),
]
