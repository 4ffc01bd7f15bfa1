<#
.SYNOPSIS
Checks the signature of an XML document signed by QuillforgePennaLiteAX.

.DESCRIPTION
Reads the document (white space kept, no document type declaration allowed,
nothing fetched), takes its last Signature element and checks it with .NET's
System.Security.Cryptography.Xml.SignedXml against the certificate in the
signature's X509Data. Each reference may cover the whole document (URI="")
or one element by its Id (URI="#...", found as SignedXml finds it: an
attribute named Id, id or ID, carried by exactly one element).

Prints the signing certificate's subject, issuer and SHA-1 thumbprint, what
each reference covers (its URI, "=", and the path of the element it covers,
"/" for the whole document), and whether the signature holds. For a XAdES
signature it also checks that SigningCertificate or SigningCertificateV2
names the signing certificate (the CertDigest) and that these signed
properties are among what the signature covers. The signature holds when
every reference and the signature value hold: what the references cover is
unchanged since it was signed with that certificate's key. A path shows
where the covered element stands now, so a signed element moved into
another document shows itself; what no reference covers is not signed.
Whether you trust the certificate is for you to judge from what is printed.

Exit status: 0 the signature holds, 1 it does not, 2 the file cannot be
checked (no file named, not XML, no signature, no certificate, a reference
to something outside the document, or an algorithm that is not checked here).

.EXAMPLE
powershell -NoProfile -ExecutionPolicy Bypass -File verify.ps1 invoice.signed.xml
#>
# Not mandatory: PowerShell would prompt for it, or end with status 1 ("does
# not hold") where it cannot prompt.
param([string]$Path)

$ErrorActionPreference = 'Stop'
if ([string]::IsNullOrEmpty($Path)) {
    Write-Output 'usage: verify.ps1 <signed file>'
    exit 2
}

$dsig = 'http://www.w3.org/2000/09/xmldsig#'
$xades = 'http://uri.etsi.org/01903/v1.3.2#'

# What .NET's SignedXml checks; anything else (C14N 1.1, ECDSA, XPath or
# XSLT transforms) is refused before it could be misread as a changed file.
$checkedAlgorithms = @(
    'http://www.w3.org/TR/2001/REC-xml-c14n-20010315',
    'http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments',
    'http://www.w3.org/2001/10/xml-exc-c14n#',
    'http://www.w3.org/2001/10/xml-exc-c14n#WithComments',
    'http://www.w3.org/2000/09/xmldsig#enveloped-signature',
    'http://www.w3.org/2000/09/xmldsig#rsa-sha1',
    'http://www.w3.org/2001/04/xmldsig-more#rsa-sha256',
    'http://www.w3.org/2001/04/xmldsig-more#rsa-sha384',
    'http://www.w3.org/2001/04/xmldsig-more#rsa-sha512',
    'http://www.w3.org/2000/09/xmldsig#sha1',
    'http://www.w3.org/2001/04/xmlenc#sha256',
    'http://www.w3.org/2001/04/xmldsig-more#sha384',
    'http://www.w3.org/2001/04/xmlenc#sha512')

function New-Digest([string]$method) {
    switch -CaseSensitive ($method) {
        'http://www.w3.org/2000/09/xmldsig#sha1' { return [System.Security.Cryptography.SHA1]::Create() }
        'http://www.w3.org/2001/04/xmlenc#sha256' { return [System.Security.Cryptography.SHA256]::Create() }
        'http://www.w3.org/2001/04/xmldsig-more#sha384' { return [System.Security.Cryptography.SHA384]::Create() }
        'http://www.w3.org/2001/04/xmlenc#sha512' { return [System.Security.Cryptography.SHA512]::Create() }
    }
    throw "the digest method $method is not among the algorithms that this script checks"
}

# The element's place as child steps from the root, with the document's own
# prefixes and [n] where the parent has several children of that name.
function Get-ElementPath([System.Xml.XmlElement]$element) {
    $steps = @()
    $node = $element
    while ($node -is [System.Xml.XmlElement]) {
        $count = 0
        $position = 0
        foreach ($sibling in $node.ParentNode.ChildNodes) {
            if ($sibling -is [System.Xml.XmlElement] -and $sibling.Name -ceq $node.Name) {
                $count++
                if ([object]::ReferenceEquals($sibling, $node)) { $position = $count }
            }
        }
        $step = $node.Name
        if ($count -gt 1) { $step = $step + '[' + $position + ']' }
        $steps = @($step) + $steps
        $node = $node.ParentNode
    }
    return '/' + ($steps -join '/')
}

function Test-Inside([System.Xml.XmlNode]$node, [System.Xml.XmlNode]$ancestor) {
    while ($null -ne $node) {
        if ([object]::ReferenceEquals($node, $ancestor)) { return $true }
        $node = $node.ParentNode
    }
    return $false
}

try {
    Add-Type -AssemblyName System.Security
    $settings = New-Object System.Xml.XmlReaderSettings
    $settings.DtdProcessing = [System.Xml.DtdProcessing]::Prohibit
    $settings.XmlResolver = $null
    $document = New-Object System.Xml.XmlDocument
    $document.PreserveWhitespace = $true
    $document.XmlResolver = $null
    $reader = [System.Xml.XmlReader]::Create((Resolve-Path -LiteralPath $Path).ProviderPath, $settings)
    try { $document.Load($reader) } finally { $reader.Close() }

    $signatures = $document.GetElementsByTagName('Signature', $dsig)
    if ($signatures.Count -eq 0) { throw 'the document has no Signature element' }
    $signature = [System.Xml.XmlElement]$signatures[$signatures.Count - 1]

    $names = New-Object System.Xml.XmlNamespaceManager -ArgumentList $document.NameTable
    $names.AddNamespace('ds', $dsig)
    $names.AddNamespace('xades', $xades)
    foreach ($algorithm in $signature.SelectNodes('ds:SignedInfo//@Algorithm', $names)) {
        if ($checkedAlgorithms -cnotcontains $algorithm.Value) {
            throw "the signature uses $($algorithm.Value), which is not among the algorithms that this script checks"
        }
    }

    $certificateText = $signature.SelectSingleNode('ds:KeyInfo/ds:X509Data/ds:X509Certificate', $names)
    if ($null -eq $certificateText) { throw 'the signature carries no certificate in X509Data' }
    $der = [System.Convert]::FromBase64String($certificateText.InnerText)
    $certificate = New-Object System.Security.Cryptography.X509Certificates.X509Certificate2 -ArgumentList @(, $der)

    # Only the document itself: a reference to anything else would have to
    # be fetched or could not be named.
    $uris = @()
    foreach ($reference in $signature.SelectNodes('ds:SignedInfo/ds:Reference', $names)) {
        $uri = $reference.GetAttribute('URI')
        if (-not $reference.HasAttribute('URI') -or ($uri -ne '' -and $uri -notmatch '^#[^#(]+$')) {
            throw "the reference '$uri' is neither the whole document nor an element of it by its Id"
        }
        $uris += $uri
    }

    $signed = New-Object System.Security.Cryptography.Xml.SignedXml -ArgumentList $document
    $signed.Resolver = $null
} catch {
    Write-Output "cannot check ${Path}: $($_.Exception.GetBaseException().Message)"
    exit 2
}

Write-Output "signer:     $($certificate.Subject)"
Write-Output "issuer:     $($certificate.Issuer)"
Write-Output "thumbprint: $($certificate.Thumbprint)"

# Each reference's element as SignedXml finds it; it refuses an Id that
# several elements carry (a signed element and a copy put in to be read
# instead) as soon as it loads the signature, so that is asked first.
$problem = $null
$covered = New-Object System.Collections.ArrayList
$wholeDocument = $false
foreach ($uri in $uris) {
    if ($uri -eq '') {
        Write-Output 'reference:  ""=/'
        $wholeDocument = $true
        continue
    }
    $id = $uri.Substring(1)
    $target = $null
    try {
        $target = $signed.GetIdElement($document, $id)
    } catch {
        Write-Output "reference:  $uri=(several elements carry this Id)"
        if ($null -eq $problem) { $problem = "more than one element carries the Id '$id'" }
        continue
    }
    if ($null -eq $target) {
        Write-Output "reference:  $uri=(no element carries this Id)"
        if ($null -eq $problem) { $problem = "no element carries the Id '$id'" }
        continue
    }
    Write-Output "reference:  $uri=$(Get-ElementPath $target)"
    [void]$covered.Add($target)
    if ([object]::ReferenceEquals($target, $document.DocumentElement)) { $wholeDocument = $true }
}

# XAdES's signed properties name the signing certificate by its digest; they
# bind it only when a reference covers them from inside the signature (the
# enveloped-signature transform takes the signature out of any reference
# to the document or to an element around it).
foreach ($properties in $signature.SelectNodes('ds:Object/xades:QualifyingProperties/xades:SignedProperties', $names)) {
    $isCovered = $false
    foreach ($element in $covered) {
        if ((Test-Inside $properties $element) -and (Test-Inside $element $signature)) { $isCovered = $true }
    }
    if (-not $isCovered) {
        if ($null -eq $problem) { $problem = 'its XAdES signed properties are not among what it covers' }
        continue
    }
    foreach ($kind in @('SigningCertificate', 'SigningCertificateV2')) {
        $digests = $properties.SelectNodes("xades:SignedSignatureProperties/xades:$kind/xades:Cert/xades:CertDigest", $names)
        if ($digests.Count -eq 0) { continue }
        $named = $false
        foreach ($digest in $digests) {
            $method = $digest.SelectSingleNode('ds:DigestMethod/@Algorithm', $names)
            $value = $digest.SelectSingleNode('ds:DigestValue', $names)
            if ($null -eq $method -or $null -eq $value) { continue }
            try {
                $hash = New-Digest $method.Value
                try { $actual = [System.Convert]::ToBase64String($hash.ComputeHash($certificate.RawData)) } finally { $hash.Dispose() }
                $expected = [System.Convert]::ToBase64String([System.Convert]::FromBase64String($value.InnerText))
            } catch {
                Write-Output "cannot check ${Path}: ${kind}: $($_.Exception.GetBaseException().Message)"
                exit 2
            }
            if ($actual -ceq $expected) { $named = $true }
        }
        if ($named) {
            Write-Output "${kind}: its CertDigest is the signer's certificate"
        } else {
            Write-Output "${kind}: no CertDigest is the signer's certificate"
            if ($null -eq $problem) { $problem = "its $kind names a certificate other than the one in X509Data" }
        }
    }
}

if ($null -eq $problem) {
    try {
        $signed.LoadXml($signature)
        if (-not $signed.CheckSignature($certificate, $true)) {
            $problem = "${Path} was changed after signing, or not signed with this certificate"
        }
    } catch {
        Write-Output "cannot check ${Path}: $($_.Exception.GetBaseException().Message)"
        exit 2
    }
}

if ($null -ne $problem) {
    Write-Output "the signature does not hold: $problem"
    exit 1
}
if ($wholeDocument) {
    Write-Output "the signature holds: ${Path} is unchanged since it was signed"
} else {
    Write-Output "the signature holds: the elements above are unchanged since they were signed; the rest of ${Path} is not signed"
}
exit 0
